/*
 * Builds the dealer query window around a BrokerQueryEngine. The query button, Enter in the dealer
 * combo, or choosing a long dealer entry from its list each send the combo's text to the engine.
 * The engine's hook calls showEngine, which copies its view onto the labels and product boxes.
 * Each product gets one box in the basic group and one in the advanced group; the advanced group
 * stays hidden until the view asks for it, and showing or hiding it resizes the frame by its
 * height.
 */
#include "admin/TFrmBrokerQuery.h"

#include "components/controls/ColorButton.h"
#include "core/objects/TplixAP.h"
#include "core/text/CoreText.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"
#include "platform/VirtualKeys.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace korz
{
namespace
{

FrameSpec brokerSpec()
{
    FrameSpec spec;
    spec.tag = 93;
    spec.notices.close = FrameNotices::Close::Code;
    spec.notices.closeCode = "93";
    return spec;
}

// Indexed like brokerProducts(), so the two must list the products in the same order.
const char *const kProductCaptions[4] = {"遠期利率協定FRA", "利率交換IRS", "債券遠期交易FOR",
                                         "債券選擇權OPT"};

} // namespace

TFrmBrokerQuery::TFrmBrokerQuery(QWidget *parent) : TDeskForm(brokerSpec(), Style::MDIChild, parent)
{
    setObjectName("FrmBrokerQuery");
    setCaption(QString::fromUtf8(BrokerQueryEngine::caption()));
    auto *outer = new QVBoxLayout(this);

    Panel1 = new QWidget;
    auto *top = new QHBoxLayout(Panel1);
    top->addWidget(new QLabel(QString::fromUtf8("券商代號︰")));
    cboBrokerID = new QComboBox;
    cboBrokerID->setObjectName("cboBrokerID");
    cboBrokerID->setEditable(true);
    // Typed text is the dealer's code (Enter finds it): it never becomes an
    // item, nor is it completed to the first dealer it begins, which would
    // query that dealer at once.
    cboBrokerID->setInsertPolicy(QComboBox::NoInsert);
    cboBrokerID->setCompleter(nullptr);
    // The combo holds the focus and hands its keys to its line edit.
    cboBrokerID->installEventFilter(this);
    cboBrokerID->lineEdit()->installEventFilter(this);
    cboBrokerID->setMinimumWidth(240);
    top->addWidget(cboBrokerID);
    btnQuery = new TColorButton(QString::fromUtf8("查詢"));
    btnQuery->setObjectName("btnQuery");
    top->addWidget(btnQuery);
    top->addStretch();
    outer->addWidget(Panel1);

    grp1 = new QGroupBox(QString::fromUtf8("基本資料"));
    auto *g1 = new QGridLayout(grp1);
    labels.add(g1, 0, 0, "證券商代號：", "xlBrokerID");
    labels.add(g1, 0, 1, "營利事業統一編號：", "xlTaxID");
    labels.add(g1, 1, 0, "證券商中文名稱：", "xlName");
    labels.add(g1, 1, 1, "營業種類：", "xlBusinessType");
    labels.add(g1, 2, 0, "證券商英文名稱：", "xlEName");
    grp2 = new QGroupBox(QString::fromUtf8("聯絡資料"));
    auto *g2 = new QGridLayout(grp2);
    labels.add(g2, 0, 0, "證券商電話號碼：", "xlTel");
    labels.add(g2, 1, 0, "證券商登記地址：", "xlAddr");
    labels.add(g2, 2, 0, "聯絡人姓名：", "xlContactPerson");
    labels.add(g2, 3, 0, "聯絡人電話號碼：", "xlCPTel");
    labels.add(g2, 4, 0, "聯絡人電話分機：", "xlCPext");
    labels.add(g2, 5, 0, "聯絡地址：", "xlCAddr");
    Grp3 = new QGroupBox(QString::fromUtf8("進階資料"));
    auto *g3 = new QGridLayout(Grp3);
    labels.add(g3, 0, 0, "開業日期：", "xlStartDate");
    labels.add(g3, 0, 1, "停業日期：", "xlEndDate");
    labels.add(g3, 1, 0, "使用狀態：", "xlStatus");

    auto *row1 = new QHBoxLayout;
    auto *row3 = new QHBoxLayout;
    // Four product boxes side by side in the form's 651 pixels: narrow
    // margins leave their values the room of a limit of thousands of 億元.
    const auto boxLayout = [](QGroupBox *box) {
        auto *l = new QGridLayout(box);
        l->setContentsMargins(4, 2, 4, 2);
        l->setHorizontalSpacing(4);
        return l;
    };
    // Each product's first box goes into row1 of the basic data and its second into row3 of the
    // advanced data. Both are kept in productBoxes by object name, so showEngine can enable them
    // from the view.
    for (int p = 0; p < 4; ++p) {
        const BrokerProductNames &n = brokerProducts()[p];
        auto *box = new QGroupBox(QString::fromUtf8(kProductCaptions[p]));
        box->setObjectName(n.box);
        auto *bl = boxLayout(box);
        labels.add(bl, 0, 0, "簽約交易商：", n.contract);
        labels.add(bl, 1, 0, "交易限額：", n.limit);
        row1->addWidget(box);
        productBoxes[n.box] = box;
        auto *box2 = new QGroupBox(QString::fromUtf8(kProductCaptions[p]));
        box2->setObjectName(n.box2);
        auto *bl2 = boxLayout(box2);
        labels.add(bl2, 0, 0, "是否可承作：", n.mayTrade);
        labels.add(bl2, 1, 0, "報價範圍：", n.range);
        labels.add(bl2, 2, 0, "是否為營業人：", n.entity);
        row3->addWidget(box2);
        productBoxes[n.box2] = box2;
    }
    g1->addLayout(row1, 3, 0, 1, 4);
    g3->addLayout(row3, 2, 0, 1, 4);
    outer->addWidget(grp1);
    outer->addWidget(grp2);
    outer->addWidget(Grp3);
    outer->addStretch();
    // The advanced group starts hidden and adds nothing to the first height; showEngine adds its
    // height when the view first asks for it.
    Grp3->setVisible(false);
    // A size given before the window is framed is its outer size: the
    // client width is 651, inside the MDI frame's borders.
    resize(651 + 2 * style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth), 440);

    // Created after the widgets because its hook calls showEngine, which touches all of them.
    engine_ = std::make_unique<BrokerQueryEngine>(
        deskFrame(), BrokerQueryHooks{[this] { showEngine(); }}, QueryTimeOutSeconds());
    connect(btnQuery, &QPushButton::clicked, this,
            [this] { guarded("btnQueryClick", [this] { btnQueryClick(); }); });
    // Every text change, typed or chosen, reaches cboBrokerIDChange, which decides whether to
    // query.
    connect(cboBrokerID, &QComboBox::currentTextChanged, this,
            [this] { guarded("cboBrokerIDChange", [this] { cboBrokerIDChange(); }); });

    if (!InitForm())
        return;
    // The blocker lasts to the end of the constructor, so filling the combo, clearing its choice
    // and the first showEngine never reach cboBrokerIDChange.
    const QSignalBlocker quiet(cboBrokerID);
    // Without plixAP, items_ and the combo stay empty.
    if (plixAP)
        items_ = BrokerItems(plixAP->BrokerList);
    for (const std::string &item : items_)
        cboBrokerID->addItem(fromBig5(item));
    // No dealer is preselected: the box opens empty.
    cboBrokerID->setCurrentIndex(-1);
    cboBrokerID->setEditText(QString());
    showEngine();
}

TFrmBrokerQuery::~TFrmBrokerQuery() = default;

void TFrmBrokerQuery::btnQueryClick()
{
    engine_->Query(toBig5(cboBrokerID->currentText()));
}

void TFrmBrokerQuery::cboBrokerIDChange()
{
    // Choosing a dealer from the list ("0001 - name") queries at once.
    const std::string text = trimText(toBig5(cboBrokerID->currentText()));
    // Only a text longer than 11 bytes after trimming counts as a chosen list entry, so a typed
    // code such as 0001 sends no query. Moving through the open popup sends none either, and
    // nothing is sent while the engine has inputs disabled.
    if (text.size() > 11 && !cboBrokerID->view()->isVisible() && engine_->inputsEnabled())
        btnQueryClick();
}

void TFrmBrokerQuery::cboBrokerIDEnter()
{
    if (!engine_->inputsEnabled())
        return;
    // FirmItemOfTyped gives the index of the item the typed text names, or a negative value. On a
    // match the combo shows that item's full text with its signals blocked, so cboBrokerIDChange
    // does not query a second time. Without a match the typed text is queried as it stands.
    const int i = FirmItemOfTyped(items_, toBig5(cboBrokerID->currentText()));
    if (i >= 0) {
        const QSignalBlocker quiet(cboBrokerID);
        cboBrokerID->setCurrentIndex(i);
        cboBrokerID->setEditText(cboBrokerID->itemText(i));
    }
    btnQueryClick();
}

bool TFrmBrokerQuery::eventFilter(QObject *watched, QEvent *event)
{
    // Enter is caught and consumed on both the combo and its line edit, so the combo's own Enter
    // handling never runs after the query.
    if (event->type() == QEvent::KeyPress &&
        (watched == cboBrokerID || watched == cboBrokerID->lineEdit()) &&
        VirtualKeyOf(static_cast<QKeyEvent *>(event)->key()) == VK_RETURN) {
        guarded("cboBrokerIDKeyPress", [this] { cboBrokerIDEnter(); });
        return true;
    }
    return TDeskForm::eventFilter(watched, event);
}

void TFrmBrokerQuery::showEngine()
{
    const BrokerView &v = engine_->view();
    labels.show(v.labels);
    for (auto &b : productBoxes) {
        auto it = v.boxes.find(b.first);
        // A box the view does not list is disabled.
        b.second->setEnabled(it != v.boxes.end() && it->second);
    }
    // isVisibleTo compares against this window, so the check also works before the window is
    // shown. The frame is resized only when the state changes, so repeated views cannot grow it
    // more than once.
    if (Grp3->isVisibleTo(this) != v.advanced) {
        // The window grows with the advanced group and shrinks back without it.
        Grp3->setVisible(v.advanced);
        QWidget *f = frame();
        // The sign is +1 when showing, which adds Grp3's size hint height, and -1 when hiding,
        // which removes the same height.
        f->resize(f->width(), f->height() + (v.advanced ? 1 : -1) * Grp3->sizeHint().height());
    }
    // Longer values widen their rows; the captions beside them stay whole.
    fitFrameToContents();
    cboBrokerID->setEnabled(engine_->inputsEnabled());
    btnQuery->setEnabled(engine_->inputsEnabled());
}

} // namespace korz
