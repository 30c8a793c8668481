/*
 * Builds and drives a desk's inquiry window, an MDI child with a header of inquiry inputs, a grid
 * for the inquiry and a grid for the quotes answering it. An InquiryEngine owns the state; the
 * form hands it callbacks (hooks) for reading the inputs, opening the confirm dialog and bringing
 * the window forward, and redraws everything from the engine in refresh() whenever the engine
 * reports a change. Buttons, menu items and grid keys go through guarded() into a few handlers
 * that call the engine. The desk's InquiryProfile decides columns, colours, captions and test
 * data, and a shared framedRow links the red row frame across the desk's inquiry windows.
 */
#include "desks/common/TDeskInquiryForm.h"

#include "components/grid/CellTextWidths.h"
#include "components/grid/Colors.h"
#include "components/nugrid/TNuGrid.h"
#include "core/products/TTradeObj.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "desks/common/RowFrameOverlay.h"
#include "desks/common/TDeskInquiryConfirmForm.h"
#include "desks/common/frame/DeskLogin.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"
#include "platform/MessageBox.h"
#include "platform/VirtualKeys.h"
#include "platform/WindowMessages.h"
#include "platform/widgets/CurrencyEdit.h"
#include "platform/widgets/QtPickList.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

namespace korz
{
namespace
{
// Describes the frame to the base form: activation and deactivation notices, a close notice
// carrying the profile's own close code, the sent form split in parts and the log mark for a sent
// inquiry.
FrameSpec inquirySpec(const InquiryProfile &profile, int tag)
{
    FrameSpec s;
    s.tag = tag;
    s.notices.activate = true;
    s.notices.activateCode = "14";
    s.notices.activateNumber = 0;
    s.notices.deactivate = true;
    s.notices.close = FrameNotices::Close::Code;
    s.notices.closeCode = profile.closeCode.get();
    s.sendForm = SendForm::Parts;
    s.sendMark = LogMark::SentInquiry;
    return s;
}

// Black or white, whichever reads on the background.
QColor readableOn(const QColor &background)
{
    // qGray weighs the colour's channels into one grey level; the dark grey (64, 64, 64) gives 64,
    // below 128, so it gets white text, while a light grey such as 192 gets black.
    return qGray(background.rgb()) < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

// The test items: a fixed record handed in as if received (UTF-8; the
// Chinese trader names are Big5 at runtime). Each in its record's full
// layout: the quotes with their amount (the desk's own, from its profile),
// the deals with the quote's serial.
const char *const kDealSample = "deal0000";
const char *const kFailedDealSample = "deal0002";
const char *const kSingleQuote = "quote1";
const char *const kBuyQuote = "quoteB";
const char *const kSellQuote = "quoteS";
// One test menu entry: the caption it shows and the records fed to the engine in order, one after
// another.
struct TestItem {
    const char *caption;
    std::vector<const char *> records;
};
// Built once on first call; the menu items are made in this order and runTestItem indexes the same
// table, so order and menu positions must stay in step.
const std::vector<TestItem> &testItemTable()
{
    static const std::vector<TestItem> items = {
        {"詢價回應", {"1110userdefi112233000000002I0002"}},
        {"不報價", {"1104userdefi11223300000I000200001585T中文名A   "}},
        {"拒收詢價", {"1104userdefi11223300001I000200001585T中文名B   "}},
        {"單邊報價", {kSingleQuote}},
        {"雙邊報價", {kBuyQuote, kSellQuote}},
        {"交易單回應", {"1117userdefi112233000000003T0002"}},
        // The deal notices are written in the desk's own layout (runTestItem).
        {"交易單成功", {kDealSample}},
        {"交易失敗", {kFailedDealSample}},
        {"報價抽回", {"1109userdefi1122330000I000200012Q0001"}},
        {"刪除詢價回應", {"1110userdefi112233000000003I0002"}},
    };
    return items;
}
} // namespace

// Builds every control before the engine, because the engine's hooks read the inputs and refresh()
// writes to the grids; the frame, grid and event wiring follow the engine.
TDeskInquiryForm::TDeskInquiryForm(const InquiryProfile &profile, int tag, QWidget *parent)
    : TDeskForm(inquirySpec(profile, tag), Style::MDIChild, parent), p_(profile)
{
    UP_Panel = new QWidget(this);
    UP_Panel->setObjectName(QStringLiteral("UP_Panel"));
    FutherContentLbl = new QLabel(UP_Panel);
    FutherContentLbl->setObjectName(QStringLiteral("FutherContentLbl"));
    cboBrokerName = new QComboBox(UP_Panel);
    cboBrokerName->setObjectName(QStringLiteral("cboBrokerName"));
    cboBrokerName->setMinimumWidth(150);
    edtMoney = new CurrencyEdit(UP_Panel);
    edtMoney->setObjectName(QStringLiteral("edtMoney"));
    edtMoney->setDecimals(1);
    // The amount's length limit comes from the profile, so each desk caps the typed amount
    // differently.
    edtMoney->setMaxLength(profile.amountMaxLength.get());
    edtMoney->setFixedWidth(50);
    // Each header button gets its text with an Alt accelerator ([&I] and so on) and an object
    // name.
    auto button = [this](const char *text, const char *name) {
        auto *b = new QToolButton(UP_Panel);
        b->setText(QString::fromUtf8(text));
        b->setObjectName(QString::fromUtf8(name));
        return b;
    };
    cmdInquiry = button("詢價[&I]", "cmdInquiry");
    cmdDelete = button("刪除[&D]", "cmdDelete");
    cmdTrade = button("交易[&T]", "cmdTrade");
    auto *rows = new QVBoxLayout(UP_Panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto *head = new QHBoxLayout;
    rows->addLayout(head);
    head->setContentsMargins(4, 2, 4, 2);
    head->addWidget(FutherContentLbl);
    // The rate index bar only where the inquiry carries an index.
    FutherContentLbl->setVisible(profile.hasRateIndex());
    // The index stands apart from the combo's label.
    if (profile.hasRateIndex())
        head->addSpacing(12);
    head->addWidget(new QLabel(QString::fromUtf8("詢價對象："), UP_Panel));
    head->addWidget(cboBrokerName);
    // The contract controls' row is created empty and handed out through contractBox();
    // contractFirst places it before the amount, otherwise after the unit label.
    contractBox_ = new QHBoxLayout;
    if (profile.contractFirst)
        head->addLayout(contractBox_);
    head->addWidget(new QLabel(QString::fromUtf8(profile.amountCaption.get()), UP_Panel));
    head->addWidget(edtMoney);
    head->addWidget(new QLabel(QString::fromUtf8("億"), UP_Panel));
    if (!profile.contractFirst) {
        // The unit stands apart from the contract's label.
        head->addSpacing(12);
        head->addLayout(contractBox_);
    }
    // A negative headColour keeps the default palette. The value is packed with red in the low
    // byte: 0x0000FF gives red, 0xFF0000 gives blue.
    if (profile.headColour >= 0) {
        const int bgr = profile.headColour;
        UP_Panel->setAutoFillBackground(true);
        QPalette pal = UP_Panel->palette();
        pal.setColor(QPalette::Window, QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
        UP_Panel->setPalette(pal);
    }
    head->addWidget(cmdInquiry);
    head->addWidget(cmdDelete);
    head->addWidget(cmdTrade);
    head->addStretch(1);

    // The desk's columns, then the hidden amount.
    const std::vector<InquiryProfile::Column> &columns = profile.inquiryColumns;
    const int shown = int(columns.size());
    grdInquire = new TNuGrid(this);
    grdInquire->setObjectName(QStringLiteral("grdInquire"));
    // One more column than the profile lists: the last is the amount, kept in the grid but given
    // width 0 below.
    grdInquire->SetColCount(shown + 1);
    grdInquire->SetRowCount(2);
    grdInquire->SetFixedCols(0);
    grdInquire->SetFixedRows(1);
    grdInquire->SetDefaultRowHeight(18);
    grdInquire->SetRowHeights(0, 22);
    for (int c = 0; c < shown; ++c) {
        const InquiryProfile::Column &col = columns[size_t(c)];
        // The cell's text, in the inquiry's style, between the grid's margins.
        int whole = 0;
        if (col.widest) {
            TMyFont font = grdInquire->Font();
            // The measuring font gets the same bold and italic as painting, so the measured text
            // fits the drawn one.
            styleInquiryCell(c, font);
            whole = CellTextWidths::InkWidth(font.ToQFont(), QString::fromUtf8(col.widest)) + 6;
        }
        grdInquire->SetColWidths(c, std::max(col.width, whole));
    }
    // Width 0 hides the amount column; refresh() still writes it.
    grdInquire->SetColWidths(shown, 0);
    const std::vector<InquiryProfile::AnswerColumn> &answerColumns = profile.answerColumns;
    const int answerCount = int(answerColumns.size());
    grdQuote = new TNuGrid(this);
    grdQuote->setObjectName(QStringLiteral("grdQuote"));
    grdQuote->SetColCount(answerCount);
    grdQuote->SetRowCount(2);
    grdQuote->SetFixedCols(0);
    grdQuote->SetFixedRows(1);
    grdQuote->SetDefaultRowHeight(18);
    grdQuote->SetRowHeights(0, profile.answerTitleHeight);
    for (int c = 0; c < shown; ++c) {
        const QString title = QString::fromUtf8(columns[size_t(c)].title);
        grdInquire->Columns().Items(c).Title().SetCaption(title);
        grdInquire->Columns().Items(c).SetAlignment(taCenter);
        grdInquire->SetCellText(c, 0, title);
    }
    using Role = InquiryProfile::AnswerRole;
    for (int c = 0; c < answerCount; ++c) {
        const InquiryProfile::AnswerColumn &col = answerColumns[size_t(c)];
        // The buy and sell amount and rate columns are right-justified; every other answer column
        // is centred.
        const bool number = col.role == Role::BuyAmount || col.role == Role::BuyRate ||
                            col.role == Role::SellRate || col.role == Role::SellAmount;
        grdQuote->Columns().Items(c).Title().SetCaption(QString::fromUtf8(col.title));
        grdQuote->Columns().Items(c).SetAlignment(number ? taRightJustify : taCenter);
        grdQuote->SetCellText(c, 0, QString::fromUtf8(col.title));
        grdQuote->SetColWidths(c, col.width);
    }
    auto titled = [this](const char *title, QWidget *grid) {
        auto *box = new QWidget(this);
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        auto *caption = new QLabel(QString::fromUtf8(title), box);
        caption->setAlignment(Qt::AlignCenter);
        l->addWidget(caption);
        l->addWidget(grid, 1);
        return box;
    };
    auto *grids = new QHBoxLayout;
    grids->setSpacing(2);
    QWidget *left = titled("查詢對象及契約形式", grdInquire);
    // The left panel is as wide as the inquiry columns together, so this must come after their
    // widths are set above.
    left->setFixedWidth(inquiryPanelWidth());
    grids->addWidget(left);
    grids->addWidget(titled("詢  價  回  覆  區", grdQuote), 1);

    pnlInfo = new QLabel(QString::fromUtf8("申報訊息"), this);
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    pnlInfo->setAutoFillBackground(true);
    QPalette info = pnlInfo->palette();
    info.setColor(QPalette::Window, QColor(64, 64, 64));
    info.setColor(QPalette::WindowText, QColor(255, 255, 0));
    pnlInfo->setPalette(info);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(pnlInfo, 1);
    // The key hints each in a panel of its own, so that they read apart.
    for (const char *hint : {"詢價＝Alt+I", "刪除詢價＝Alt+D", "交易＝Alt+T"}) {
        auto *panel = new QLabel(QString::fromUtf8(hint), this);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMargin(2);
        bottom->addWidget(panel);
    }
    BtnRTPrn = new QPushButton(QString::fromUtf8("列印"), this);
    BtnRTPrn->setVisible(false);

    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(1);
    all->addWidget(UP_Panel);
    all->addLayout(grids, 1);
    all->addLayout(bottom);

    popMnuInquiry = new QMenu(this);
    mnuInquiry = popMnuInquiry->addAction(QString::fromUtf8("詢價[&I]"));
    mnuDelete = popMnuInquiry->addAction(QString::fromUtf8("刪除[&D]"));
    popMnuInquiry->addSeparator();
    mnuTrade = popMnuInquiry->addAction(QString::fromUtf8("交易[&T]"));
    // Fake records are for testing only: a hidden sub-menu, each item asks.
    mnuTests = popMnuInquiry->addMenu(QString::fromUtf8("測試"));
    mnuTests->menuAction()->setVisible(false);
    const auto &items = testItemTable();
    // Each action captures its table index; runTestItem checks it against the table again.
    for (size_t i = 0; i < items.size(); ++i) {
        QAction *a = mnuTests->addAction(QString::fromUtf8(items[i].caption));
        connect(a, &QAction::triggered, this,
                [this, i] { guarded("TestItemClick", [&] { runTestItem(i); }); });
        testItems.push_back(a);
    }
    // The test sub-menu stays hidden until this key combination reveals it for the window.
    auto *reveal = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Shift+F12")), this);
    connect(reveal, &QShortcut::activated, this, [this] { ShowTestMenu(); });

    InquiryEngine::Hooks hooks;
    // refresh() ignores calls while engine_ is still null, so a change reported during the
    // engine's construction draws nothing.
    hooks.changed = [this] { refresh(); };
    hooks.loggedIn = [] { return DeskLoggedIn(); };
    hooks.entry = [this] { return entry(); };
    hooks.openDialog = [this](const InquiryConfirmHandOver &h) { return openConfirm(h); };
    // A minimized frame is restored first, so that bringing it forward shows it.
    hooks.bringToFront = [this] {
        if (QWidget *f = frame()) {
            if (f->isMinimized())
                f->showNormal();
        }
        BringToFront();
    };
    hooks.deskRecord = [this](const std::string &rec) { return deskRecord(rec); };
    // Made only now that every control exists, since its hooks read and write them.
    engine_ = std::make_unique<InquiryEngine>(profile, deskFrame(), hooks);
    // Without a product the target combo stays empty; otherwise the first target is preselected.
    if (TTradeObj *product = p_.product()) {
        ComboPickList combo(cboBrokerName);
        product->FillInquiryCombo(combo);
        if (cboBrokerName->count() > 0)
            cboBrokerName->setCurrentIndex(0);
    }

    // A cell drawn selected keeps the selection's text colour (it reads on the
    // highlight) but still gets the font style.
    grdQuote->OnGetCellColor = [this](TMyCustomGrid *, int row, int col, TGridDrawState state,
                                      TMyBrush &, TMyFont &font) {
        const std::vector<InquiryProfile::AnswerColumn> &cols = p_.answerColumns;
        // Row 0 is the title row and keeps its style; columns outside the profile's list are left
        // alone too.
        if (row < 1 || col < 0 || size_t(col) >= cols.size())
            return;
        // Colours apply only to cells not drawn selected; bold still applies to selected counter
        // cells.
        const bool colour = !(state & gdSelected);
        const Role role = cols[size_t(col)].role;
        if (role == Role::Broker || role == Role::Trader) {
            if (colour)
                font.SetColor(clBlue);
        } else if (role == Role::BuyCounter || role == Role::SellCounter) {
            if (colour)
                font.SetColor(clRed);
            font.SetStyleBit(fsBold, true);
        } else if ((role == Role::BuyTicket || role == Role::SellTicket) && colour &&
                   p_.answerTicketsFaint)
            font.SetColor(clBackground);
    };
    grdInquire->OnGetCellColor = [this](TMyCustomGrid *, int row, int col, TGridDrawState state,
                                        TMyBrush &, TMyFont &font) {
        // Only the first inquiryBoldColumns columns of the data rows are styled.
        if (row < 1 || col >= p_.inquiryBoldColumns)
            return;
        if (!(state & gdSelected))
            font.SetColor(p_.inquiryFaint ? clBackground : clBlack);
        styleInquiryCell(col, font);
    };
    // The red frame around the inquiry row last clicked (in any inquiry
    // window of the desk), drawn at every paint of the grid.
    rowFrame_ = new RowFrameOverlay(grdInquire, [this] {
        // The kept row counts only while it is inside the grid and its first cell holds text;
        // otherwise 0, the title row, is returned.
        const int r = p_.framedRow ? *p_.framedRow : 0;
        return r >= 1 && r < grdInquire->RowCount() && !grdInquire->Cells(0, r).empty() ? r : 0;
    });
    // A click on a filled data row is stored in the profile's shared framedRow, so every inquiry
    // window of the desk frames the same row, and both grid and overlay repaint at once.
    grdInquire->OnMouseDown = [this](TMyCustomGrid *, TMouseButton, TShiftState, int x, int y) {
        int col = -1, row = -1;
        grdInquire->MouseToCell(x, y, col, row);
        if (row < 1 || row >= grdInquire->RowCount() || grdInquire->Cells(0, row).empty())
            return;
        if (p_.framedRow)
            *p_.framedRow = row;
        grdInquire->update();
        rowFrame_->update();
    };
    grdQuote->OnDblClick = [this](TMyCustomGrid *) {
        guarded("grdQuoteDblClick", [this] { grdQuoteDblClick(); });
    };
    grdQuote->OnKeyDown = [this](TMyCustomGrid *, int &key, TShiftState shift) {
        // 't', 'T' and Enter trade; Alt+T is the button's accelerator.
        const VirtualKey vk = VirtualKeyOf(key);
        if ((vk == VK_T && !(shift & (ssAlt | ssCtrl))) || vk == VK_RETURN) {
            guarded("grdQuoteDblClick", [this] { grdQuoteDblClick(); });
            // Setting key to 0 swallows the key so the grid does not also handle it.
            key = 0;
        }
    };
    // A desk without the menu has it all the same, but nothing shows it.
    grdQuote->OnMouseDown = [this](TMyCustomGrid *, TMouseButton button, TShiftState, int x,
                                   int y) {
        // A desk without answerMenu gets no popup on right-click.
        if (button == mbRight && p_.answerMenu)
            popMnuInquiry->popup(grdQuote->mapToGlobal(QPoint(x, y)));
    };
    // The button and its menu item run the same handler, each through guarded() under the same
    // name; Trade shares grdQuoteDblClick with the grid's double click and keys.
    connect(cmdInquiry, &QToolButton::clicked, this,
            [this] { guarded("cmdInquiryClick", [this] { cmdInquiryClick(); }); });
    connect(mnuInquiry, &QAction::triggered, this,
            [this] { guarded("cmdInquiryClick", [this] { cmdInquiryClick(); }); });
    connect(cmdDelete, &QToolButton::clicked, this,
            [this] { guarded("cmdDeleteClick", [this] { cmdDeleteClick(); }); });
    connect(mnuDelete, &QAction::triggered, this,
            [this] { guarded("cmdDeleteClick", [this] { cmdDeleteClick(); }); });
    connect(cmdTrade, &QToolButton::clicked, this,
            [this] { guarded("grdQuoteDblClick", [this] { grdQuoteDblClick(); }); });
    connect(mnuTrade, &QAction::triggered, this,
            [this] { guarded("grdQuoteDblClick", [this] { grdQuoteDblClick(); }); });
    // Any key in the target combo opens its list.
    cboBrokerName->installEventFilter(this);
    brokerList_ = cboBrokerName->view();
    brokerList_->installEventFilter(this);
    // The header's texts follow the rate index colour the main window gives it.
    UP_Panel->installEventFilter(this);
    // Enter in the amount moves on to the next control.
    connect(edtMoney, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(BtnRTPrn, &QPushButton::clicked, this,
            [this] { guarded("BtnRTPrnClick", [this] { BtnRTPrnClick(); }); });

    // The desk's print command runs the same printing as the hidden print button.
    deskFrame().setCommand(cmPrint,
                           [this](const std::string &, std::intptr_t &) { BtnRTPrnClick(); });
    InitForm();
    // The same size as initialSize(); showEvent sets it again on the frame once the window first
    // shows.
    resize(900, 280);
    // The desk's window shows the state once its own controls exist.
}

TDeskInquiryForm::~TDeskInquiryForm() = default;

// The empty row built in the constructor for the contract's controls.
QHBoxLayout *TDeskInquiryForm::contractBox()
{
    return contractBox_;
}

// Made on first request and appended under the header row; the cast holds because UP_Panel's
// layout is the QVBoxLayout set in the constructor.
QHBoxLayout *TDeskInquiryForm::secondRow()
{
    if (!secondRow_) {
        secondRow_ = new QHBoxLayout;
        secondRow_->setContentsMargins(4, 0, 4, 2);
        static_cast<QVBoxLayout *>(UP_Panel->layout())->addLayout(secondRow_);
    }
    return secondRow_;
}

// The size the form itself wants on first show; showEvent grows the frame around it.
QSize TDeskInquiryForm::initialSize() const
{
    return QSize(900, 280);
}

// Bold for the first inquiryBoldColumns columns; column 1 also turns italic where the profile
// makes the inquiry faint. Painting and column measuring both call this.
void TDeskInquiryForm::styleInquiryCell(int col, TMyFont &font) const
{
    if (col >= p_.inquiryBoldColumns)
        return;
    font.SetStyleBit(fsBold, true);
    if (col == 1 && p_.inquiryFaint)
        font.SetStyleBit(fsItalic, true);
}

// Sums the current widths of the inquiry columns, without the hidden amount, and adds 10 for the
// panel's border.
int TDeskInquiryForm::inquiryPanelWidth() const
{
    int width = 0;
    for (int c = 0; c < int(p_.inquiryColumns->size()); ++c)
        width += grdInquire->ColWidths(c);
    return width + 10;
}

// A whole-number box on the header panel; a maxLength of 0 or less keeps the edit's own limit.
TEditNum *TDeskInquiryForm::newNumberBox(const char *name, int width, int maxLength)
{
    auto *box = new TEditNum(UP_Panel);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(0);
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    box->setFixedWidth(width);
    return box;
}

// Reads the header into one entry for the engine. The target's value is set only when the combo's
// index falls inside the product's InquiryGroups, so an empty combo (index -1) leaves it unset;
// texts go to Big5 for the records.
InquiryEntry TDeskInquiryForm::entry() const
{
    InquiryEntry e;
    e.targetIndex = cboBrokerName->currentIndex();
    e.targetText = toBig5(cboBrokerName->currentText());
    TTradeObj *product = p_.product();
    if (product && e.targetIndex >= 0 && size_t(e.targetIndex) < product->InquiryGroups.size())
        e.targetValue = product->InquiryGroups[size_t(e.targetIndex)].Value;
    e.amountText = toBig5(edtMoney->text());
    e.amount = edtMoney->value();
    e.indexName = toBig5(FutherContentLbl->text());
    fillContract(e);
    return e;
}

// Nothing counts as unsaved before the first show, since showEvent records the opening entry only
// then.
HoldsUnsavedWork::Work TDeskInquiryForm::UnsavedWork()
{
    Work work;
    guarded("UnsavedWork", [&] {
        if (!sized_)
            return;
        const InquiryEntry e = entry();
        // Unsaved work is any difference between the terms typed now and the terms last sent, for
        // target, amount and contract separately.
        const InquiryEngine::Terms typed = engine_->TermsOf(e), &sent = engine_->sentTerms();
        std::vector<WorkKind> kinds;
        if (typed.target != sent.target)
            kinds.push_back(WorkKind::InquiryTarget);
        if (typed.amount != sent.amount)
            kinds.push_back(WorkKind::InquiryAmount);
        if (typed.contract != sent.contract)
            kinds.push_back(WorkKind::InquiryContract);
        if (kinds.empty())
            return;
        // The description joins target, contract, extra cells and amount with spaces; targetText
        // is simplified so "A   B" reads "A B", and removeAll drops the empty parts.
        QStringList what = {fromBig5(e.targetText).simplified(),
                            fromBig5(e.contractText).trimmed()};
        for (const std::string &c : e.moreCells)
            what << fromBig5(c).trimmed();
        what << fromBig5(e.amountText).trimmed();
        what.removeAll(QString());
        work = {QString::fromUtf8("詢價單尚未送出！"), what.join(' '), kinds};
    });
    return work;
}

// Returns 0 when no dialog could be made or it failed to register; otherwise the dialog's handle.
WindowHandle TDeskInquiryForm::openConfirm(const InquiryConfirmHandOver &h)
{
    TDeskInquiryConfirmForm *d = createConfirm();
    if (!d)
        return 0;
    if (!d->registered()) {
        // An unregistered dialog is deleted later, not at once, and never shown.
        d->deleteLater();
        return 0;
    }
    d->HandOver(h);
    // Centred on the main window.
    QWidget *main = Form::mainForm();
    // Without a main window the primary screen's free area is used.
    const QRect area =
        main ? main->frameGeometry() : QApplication::primaryScreen()->availableGeometry();
    // Moves the dialog's top-left by half its size from the centre: a centre of (500, 400) and a
    // 300 by 200 dialog give (350, 300).
    d->move(area.center() - QPoint(d->width() / 2, d->height() / 2));
    d->Show();
    return d->Handle();
}

void TDeskInquiryForm::refresh()
{
    // refreshing_ stops a nested refresh, such as one set off by the controls changed below.
    if (refreshing_ || !engine_)
        return;
    refreshing_ = true;
    const InquiryEngine &e = *engine_;
    const std::vector<std::string> &cells = e.inquiryCells();
    for (size_t c = 0; c < cells.size(); ++c)
        grdInquire->SetCells(int(c), 1, cells[c]);
    // Row 1 holds the inquiry: its cells, then the amount right behind them in the hidden column.
    grdInquire->SetCells(int(cells.size()), 1, e.amountText());
    // The kept cells behind the amount, never shown.
    const std::vector<std::string> &stored = e.storedCells();
    // The grid grows to fit the stored cells; added columns get width 0. With 4 cells and 2 stored
    // cells, columns 0 to 3 are cells, 4 the amount and 5 to 6 stored, 7 columns in all.
    if (grdInquire->ColCount() < int(cells.size() + 1 + stored.size())) {
        grdInquire->SetColCount(int(cells.size() + 1 + stored.size()));
        for (int c = int(cells.size()) + 1; c < grdInquire->ColCount(); ++c)
            grdInquire->SetColWidths(c, 0);
    }
    for (int c = int(cells.size()) + 1; c < grdInquire->ColCount(); ++c) {
        const size_t k = size_t(c) - cells.size() - 1;
        // Columns beyond the current stored cells are emptied, so older values do not linger.
        grdInquire->SetCells(c, 1, k < stored.size() ? stored[k] : std::string());
    }
    const auto &rows = e.answers().cells();
    grdQuote->BeginCellUpdate();
    // One title row plus one row per answer.
    grdQuote->SetRowCount(int(rows.size()) + 1);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            grdQuote->SetCells(int(c), int(r) + 1, rows[r][c]);
    grdQuote->EndCellUpdate();
    grdQuote->update();
    grdInquire->update();
    pnlInfo->setText(fromBig5(e.info()));
    const bool on = e.inputsEnabled();
    // The same engine flag enables or disables every input, button and menu item.
    for (QToolButton *b : {cmdInquiry, cmdDelete})
        b->setEnabled(on);
    mnuInquiry->setEnabled(on);
    mnuDelete->setEnabled(on);
    cmdTrade->setEnabled(on);
    edtMoney->setEnabled(on);
    cboBrokerName->setEnabled(on);
    enableContract(on);
    refreshing_ = false;
}

void TDeskInquiryForm::cmdInquiryClick()
{
    // The QPointer turns null if the form is destroyed while InquiryAction runs, so refresh() runs
    // only on a live form.
    const QPointer<TDeskInquiryForm> self(this);
    engine_->InquiryAction();
    if (self)
        refresh();
}

void TDeskInquiryForm::cmdDeleteClick()
{
    engine_->DeleteAction(false);
}

void TDeskInquiryForm::grdQuoteDblClick()
{
    // Trades on the quote grid's current cell, whichever key, button or menu started it.
    engine_->answers().TryTradeOnQuote(grdQuote->Col(), grdQuote->Row());
}

void TDeskInquiryForm::BtnRTPrnClick()
{
    PrintLines(engine_->PrintLines());
}

void TDeskInquiryForm::ShowTestMenu()
{
    mnuTests->menuAction()->setVisible(true);
}

void TDeskInquiryForm::runTestItem(size_t item)
{
    const auto &items = testItemTable();
    if (item >= items.size())
        return;
    const QPointer<TDeskInquiryForm> self(this);
    // The message box runs its own event loop, so the window can close while it is open; self is
    // checked after it and before each record.
    const int answer =
        MessageBox(MsgKind::Warning,
                   QString::fromUtf8("測試：以假資料「") + QString::fromUtf8(items[item].caption) +
                       QString::fromUtf8("」代替主機回覆，確定執行？"),
                   mbYes | mbNo);
    if (!self || answer != mrYes)
        return;
    for (const char *rec : items[item].records) {
        if (!self)
            return;
        // The records carry the desk's product digit in their codes.
        const InquiryProfile::TestQuotes &quotes = p_.testQuotes;
        std::string r;
        // Compares pointers, not texts: only the very pointers stored in the table match.
        // "deal0000" minus its first 4 characters leaves "0000" as the error code.
        if (rec == kDealSample || rec == kFailedDealSample)
            r = dealSample(big5(rec).substr(4));
        else if (rec == kSingleQuote || rec == kBuyQuote || rec == kSellQuote)
            r = big5(rec == kSingleQuote ? quotes.single
                     : rec == kBuyQuote  ? quotes.buy
                                         : quotes.sell);
        else
            r = p_.replyCode.substr(0, 1) + big5(rec).substr(1);
        engine_->ProcessTcpData(r);
    }
}

std::string TDeskInquiryForm::dealSample(const std::string &code) const
{
    // Trade ticket T0002 on quote Q0001 (serial 00002) of 585T, one unit at
    // 123.4567, at 11:22:33.
    const InquiryRecordFields &f = p_.fields;
    // The writer spans the record up to the end of the deal time, the last field written here.
    RecordWriter w(f.dealTime.end());
    w.text(HeaderField::FunCode, p_.dealCode);
    w.text(HeaderField::FormID, "userdefi");
    w.text(HeaderField::MsgTime, "112233");
    w.text(HeaderField::ErrorCode, code);
    w.text(f.dealTrade, "T0002");
    w.text(f.dealBook, "00002");
    w.text(f.dealQuote, "Q0001");
    w.text(f.dealParty, "585T");
    w.text(f.dealQuantity, "001");
    w.text(f.dealRate, "123.4567");
    w.text(f.dealTime, "112233");
    return w.record();
}

// Adds nothing to the base form's message handling.
std::intptr_t TDeskInquiryForm::handleMessage(const WindowMessage &m)
{
    return TDeskForm::handleMessage(m);
}

void TDeskInquiryForm::showEvent(QShowEvent *e)
{
    TDeskForm::showEvent(e);
    // Only the first show counts; later shows keep the user's size and entry.
    if (sized_)
        return;
    sized_ = true;
    // What the window opened with is nobody's typing.
    engine_->SetOpeningEntry(entry());
    // The frame takes both grids whole at the window's height.
    QWidget *f = frame();
    const QSize want = initialSize();
    if (f && f != this)
        f->resize(f->size() - size() + want);
    else
        resize(want);
}

// Sets the header's text to black or white for its background, so the header's labels stay
// readable.
void TDeskInquiryForm::headerTextReadable()
{
    const QColor text = readableOn(UP_Panel->palette().color(QPalette::Window));
    // Returning when the colour already fits matters: setPalette raises another PaletteChange,
    // which would call this again without end.
    if (UP_Panel->palette().color(QPalette::WindowText) == text)
        return;
    QPalette p = UP_Panel->palette();
    p.setColor(QPalette::WindowText, text);
    UP_Panel->setPalette(p);
}

bool TDeskInquiryForm::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == UP_Panel && e->type() == QEvent::PaletteChange)
        headerTextReadable();
    // Only while the list is closed: any other key opens it, keeping the key's text as the start
    // of the search; Enter opens it with an empty search.
    if (watched == cboBrokerName && e->type() == QEvent::KeyPress &&
        !cboBrokerName->view()->isVisible()) {
        auto *key = static_cast<QKeyEvent *>(e);
        const VirtualKey vk = VirtualKeyOf(key->key());
        // Shift, Ctrl and Alt alone are no key typed: the key pressed with
        // them decides (Ctrl+F4 and Ctrl+F6 are the main window's).
        if (vk != VK_TAB && vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU &&
            vk != VK_ESCAPE) {
            brokerTyped_.clear();
            if (vk != VK_RETURN)
                brokerTyped_ = key->text().trimmed();
            cboBrokerName->showPopup();
            return true;
        }
    }
    // In the open list the typed text gathers; Enter takes the first item
    // that contains it.
    if (e->type() == QEvent::KeyPress && watched == brokerList_) {
        auto *key = static_cast<QKeyEvent *>(e);
        const VirtualKey vk = VirtualKeyOf(key->key());
        if (vk == VK_RETURN) {
            // Enter picks the first item containing the typed text, or else the highlighted row;
            // the search is cleared either way.
            const int found = brokerTyped_.isEmpty()
                                  ? -1
                                  : cboBrokerName->findText(brokerTyped_, Qt::MatchContains);
            if (found >= 0)
                cboBrokerName->setCurrentIndex(found);
            else
                cboBrokerName->setCurrentIndex(cboBrokerName->view()->currentIndex().row());
            brokerTyped_.clear();
            cboBrokerName->hidePopup();
            return true;
        }
        // Backspace drops the last character; Ctrl combinations and blank keys add nothing.
        if (vk == VK_BACK)
            brokerTyped_.chop(1);
        else if (!key->text().trimmed().isEmpty() && !(key->modifiers() & Qt::ControlModifier))
            brokerTyped_ += key->text().trimmed();
    }
    // Every event, handled here or not, is still passed to the base form's filter.
    return TDeskForm::eventFilter(watched, e);
}

bool TDeskInquiryForm::DeskFormCloseQuery()
{
    // ok starts true, so the close goes on unless the engine's CloseQuery returns false.
    bool ok = true;
    guarded("FormCloseQuery", [&] { ok = engine_->CloseQuery(); });
    return ok;
}

void TDeskInquiryForm::DeskFormClose(CloseAction &action)
{
    // The closed form is freed, not hidden.
    action = CloseAction::Free;
    // No dialog of this window outlives it.
    for (WindowHandle d : engine_->answers().dialogs())
        if (IsWindow(d))
            PostMessage(d, WM_DISPATCHDATA, cmFormClose, 0);
}

void TDeskInquiryForm::StopTimers()
{
    // Stops the inquiry wait, delete wait and quote countdown timers kept by the engine.
    engine_->inquiryWait().stop();
    engine_->deleteWait().stop();
    engine_->answers().countdown().stop();
}

} // namespace korz
