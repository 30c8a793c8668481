/*
 * Builds a quote load-test window with one panel per product and drives a QuoteLoadEngine from it.
 * Each panel holds an interval edit in seconds, start and end buttons, a count label and a status
 * line; its buttons pass the panel's product number to the engine. The engine reaches the desk
 * only through ports: sending a record on the frame's child TCP link, reading the frame key,
 * asking whether the desk is logged in, and calling showProduct to redraw one product's count and
 * status.
 */
#include "admin/TfrmQuoteTest.h"

#include "desks/common/frame/DeskLogin.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korz
{
namespace
{
FrameSpec quoteTestSpec()
{
    FrameSpec spec;
    spec.tag = 9999;
    return spec;
}

struct PanelNames {
    const char *title, *edit, *start, *end, *count, *panel;
};
// Row p - 1 names the widgets of product p, since products are numbered from 1.
const PanelNames kPanels[QuoteLoadEngine::kProducts] = {
    {"Fra報價測試", "edit1", "btnStart1", "btnEnd1", "lblCount1", "p1"},
    {"Irs報價測試", "Edit2", "btnStart2", "btnEnd2", "lblCount2", "p2"},
    {"For報價測試", "Edit3", "btnStart3", "btnEnd3", "lblcount3", "p3"},
    {"Opt報價測試", "Edit4", "btnStart4", "btnEnd4", "lblcount4", "p4"},
};
} // namespace

TfrmQuoteTest::TfrmQuoteTest(QWidget *parent) : TDeskForm(quoteTestSpec(), Style::MDIChild, parent)
{
    setObjectName(QStringLiteral("frmQuoteTest"));
    setCaption(QStringLiteral("frmQuoteTest"));
    auto *outer = new QVBoxLayout(this);
    // The widget arrays are indexed by the product number itself, 1 to kProducts, so each must
    // hold at least kProducts + 1 slots.
    for (int p = 1; p <= QuoteLoadEngine::kProducts; ++p) {
        const PanelNames &n = kPanels[p - 1];
        auto *box = new QGroupBox(QString::fromUtf8(n.title), this);
        auto *grid = new QGridLayout(box);
        grid->addWidget(new QLabel(QString::fromUtf8("時間間隔："), box), 0, 0);
        // The interval starts at 1 second; there is no validator, so any text of up to five
        // characters reaches the engine.
        edits[size_t(p)] = new QLineEdit(QStringLiteral("1"), box);
        edits[size_t(p)]->setMaxLength(5);
        edits[size_t(p)]->setMaximumWidth(60);
        grid->addWidget(edits[size_t(p)], 0, 1);
        grid->addWidget(new QLabel(QString::fromUtf8("秒"), box), 0, 2);
        starts[size_t(p)] = new QPushButton(QString::fromUtf8("開始"), box);
        ends[size_t(p)] = new QPushButton(QString::fromUtf8("結束"), box);
        grid->addWidget(starts[size_t(p)], 0, 3);
        grid->addWidget(ends[size_t(p)], 0, 4);
        counts[size_t(p)] = new QLabel(box);
        counts[size_t(p)]->setMinimumWidth(60);
        grid->addWidget(counts[size_t(p)], 0, 5);
        panels[size_t(p)] = new QLabel(box);
        panels[size_t(p)]->setAutoFillBackground(true);
        panels[size_t(p)]->setStyleSheet(
            QStringLiteral("QLabel { background-color: black; color: white; padding: 2px; }"));
        panels[size_t(p)]->setMinimumHeight(22);
        grid->addWidget(panels[size_t(p)], 1, 0, 1, 6);
        grid->setColumnStretch(5, 1);
        edits[size_t(p)]->setObjectName(QString::fromLatin1(n.edit));
        starts[size_t(p)]->setObjectName(QString::fromLatin1(n.start));
        ends[size_t(p)]->setObjectName(QString::fromLatin1(n.end));
        counts[size_t(p)]->setObjectName(QString::fromLatin1(n.count));
        panels[size_t(p)]->setObjectName(QString::fromLatin1(n.panel));
        outer->addWidget(box);
        connect(starts[size_t(p)], &QPushButton::clicked, this,
                [this, p] { guarded("btnStartClick", [this, p] { btnStartClick(p); }); });
        connect(ends[size_t(p)], &QPushButton::clicked, this,
                [this, p] { guarded("btnEndClick", [this, p] { btnEndClick(p); }); });
    }
    outer->addStretch(1);

    QuoteLoadPorts ports;
    ports.send = [this](const std::string &rec) { return deskFrame().SendChildTCPData(rec); };
    ports.key = [this] { return deskFrame().Key(); };
    ports.shown = [this](int product) { showProduct(product); };
    ports.loggedIn = [] { return DeskLoggedIn(); };
    // The engine is created after every panel exists, because its shown port writes into their
    // labels; the loop below then fills each product's count and status once.
    engine_ = std::make_unique<QuoteLoadEngine>(std::move(ports));
    resize(520, 420);
    for (int p = 1; p <= QuoteLoadEngine::kProducts; ++p)
        showProduct(p);
    InitForm();
}

TfrmQuoteTest::~TfrmQuoteTest()
{
    // The runs lose the window before its widgets go.
    if (engine_)
        engine_->Close();
}

// The interval is passed as Big5 text, with any parsing left to the engine.
void TfrmQuoteTest::btnStartClick(int product)
{
    engine_->Start(product, toBig5(edits.at(size_t(product))->text()));
}

// at() throws std::out_of_range for a product outside the arrays instead of writing past them.
void TfrmQuoteTest::showProduct(int product)
{
    counts.at(size_t(product))->setText(fromBig5(engine_->countText(product)));
    panels.at(size_t(product))->setText(fromBig5(engine_->statusText(product)));
}

} // namespace korz
