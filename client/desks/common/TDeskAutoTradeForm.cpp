/*
 * Builds the automatic trade window, an interval box and three buttons above five counters and a
 * read-only log, and hands all the work to an AutoTradeEngine. Clicks reach the engine through
 * guarded; the engine answers through two hooks, changed redrawing the counters and the start
 * button's text, and memo appending a converted line to the log. The engine is made after the
 * widgets its hooks touch, and FormCreate runs only once InitForm succeeds.
 */
#include "desks/common/TDeskAutoTradeForm.h"

#include "platform/Big5Text.h"
#include "platform/Guarded.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace korz
{
namespace
{
FrameSpec autoTradeSpec(int tag)
{
    FrameSpec s;
    s.tag = tag;
    return s;
}

// Puts an optional caption at col and a label reading 0 at col + 1; error counters pass no caption
// and sit two columns to the right, in red, on their counter's row.
QLabel *counter(QGridLayout *grid, int row, int col, const char *caption, QWidget *parent,
                bool error = false)
{
    if (caption)
        grid->addWidget(new QLabel(QString::fromUtf8(caption), parent), row, col);
    auto *l = new QLabel(QStringLiteral("0"), parent);
    if (error)
        l->setStyleSheet(QStringLiteral("color: red"));
    grid->addWidget(l, row, col + 1);
    return l;
}
} // namespace

TDeskAutoTradeForm::TDeskAutoTradeForm(const AutoTradeProfile &profile, QWidget *parent)
    : TDeskForm(autoTradeSpec(profile.tag), Style::MDIChild, parent)
{
    auto *top = new QWidget(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8("時間間隔"), top));
    Edit1 = new QLineEdit(QStringLiteral("0.2"), top);
    // Room for an interval such as "10.25" whole, the window squeezing its
    // buttons before it.
    Edit1->setMinimumWidth(Edit1->fontMetrics().horizontalAdvance(QStringLiteral("00.000")) + 12);
    // Capped at 60 pixels unless the text needs more, in which case the box keeps exactly its
    // minimum width.
    Edit1->setMaximumWidth(std::max(60, Edit1->minimumWidth()));
    row->addWidget(Edit1);
    row->addWidget(new QLabel(QString::fromUtf8("秒"), top));
    Button1 = new QPushButton(QString::fromUtf8("啟動"), top);
    Button2 = new QPushButton(QStringLiteral("Ask"), top);
    Button3 = new QPushButton(QStringLiteral("Shot"), top);
    for (QPushButton *b : {Button1, Button2, Button3})
        row->addWidget(b);
    row->addStretch(1);
    auto *counters = new QGridLayout;
    lblT01 = counter(counters, 0, 0, "T01：", top);
    lblT02 = counter(counters, 1, 0, "T02：", top);
    lblT02error = counter(counters, 1, 2, nullptr, top, true);
    lblT20 = counter(counters, 2, 0, "T20：", top);
    lblT20error = counter(counters, 2, 2, nullptr, top, true);
    // Column 4, past both counter pairs in columns 0 to 3, takes the spare width and keeps the
    // counters packed to the left.
    counters->setColumnStretch(4, 1);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->addLayout(row);
    topLayout->addLayout(counters);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->addWidget(top);
    all->addWidget(Memo1, 1);

    connect(Button1, &QPushButton::clicked, this,
            [this] { guarded("Button1Click", [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { guarded("Button2Click", [this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this,
            [this] { guarded("Button3Click", [this] { Button3Click(); }); });

    AutoTradeEngine::Hooks hooks;
    hooks.changed = [this] { ShowCounters(); };
    hooks.memo = [this](const std::string &line) { Memo1->appendPlainText(fromBig5(line)); };
    engine_ = std::make_unique<AutoTradeEngine>(deskFrame(), profile, hooks);

    resize(335, 343);
    setCaption(QString::fromStdString(engine_->profile().caption.get()));
    Memo1->clear();
    // When InitForm fails, FormCreate is skipped, yet the counters are still shown from the
    // engine's state.
    if (InitForm())
        guarded("FormCreate", [this] { engine_->FormCreate(); });
    ShowCounters();
}

TDeskAutoTradeForm::~TDeskAutoTradeForm() = default;

void TDeskAutoTradeForm::Button1Click()
{
    // The interval text goes to the engine as Big5, unchecked here.
    engine_->Button1Click(toBig5(Edit1->text()));
}

void TDeskAutoTradeForm::ShowCounters()
{
    const AutoTradeEngine::Counters &c = engine_->counters();
    lblT01->setText(QString::number(c.sent));
    lblT02->setText(QString::number(c.answered));
    lblT02error->setText(QString::number(c.refused));
    lblT20->setText(QString::number(c.deals));
    lblT20error->setText(QString::number(c.dealFailures));
    // The start button's text follows the engine's startCaption on every change.
    Button1->setText(QString::fromUtf8(engine_->startCaption()));
}

} // namespace korz
