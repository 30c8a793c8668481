/*
 * Shows a desk's inquiry answer window and relays its input to the InquiryAnswerEngine. The engine
 * holds all state and calls back through hooks: changed leads to refresh, which copies the
 * engine's cells and texts into the widgets and then into syncButtons and placeButtons. Each
 * inquiry row has three push buttons laid over the grid's viewport. They are keyed by the
 * inquiry's hint string, and their clicks hand that hint back to the engine. Alt+letter keys are
 * caught on the form, the grid, its viewport and its in-place editor, and all of them go through
 * FormKeyDown.
 */
#include "desks/common/TDeskInquiryAnswerForm.h"

#include "components/grid/CellTextWidths.h"
#include "components/grid/Colors.h"
#include "components/grid/TInplaceEdit.h"
#include "components/nugrid/TNuGrid.h"
#include "desks/common/frame/DeskLogin.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"
#include "platform/VirtualKeys.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace korz
{
namespace
{
// The window tells its frame when it is deactivated, and it reports its close under its own tag.
FrameSpec answerSpec(int tag)
{
    FrameSpec s;
    s.tag = tag;
    s.notices.deactivate = true;
    s.notices.close = FrameNotices::Close::OwnTag;
    return s;
}

constexpr int kAnswerRowHeight = 20;

// Swaps the low and high bytes of the engine's colour, so 0x112233 becomes 0x332211. The engine's
// kDesktop value maps to clBackground instead.
TColor gridColour(int rgb)
{
    if (rgb == InquiryAnswerEngine::kDesktop)
        return clBackground;
    return TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

// Left, and any value not listed in the switch, gives left justification.
TAlignment gridAlignment(InquiryAnswerProfile::Align a)
{
    switch (a) {
    case InquiryAnswerProfile::Align::Right:
        return taRightJustify;
    case InquiryAnswerProfile::Align::Center:
        return taCenter;
    case InquiryAnswerProfile::Align::Left:
        break;
    }
    return taLeftJustify;
}

// A sunken, framed label with a 2-pixel margin, used for the panels of the message bar.
QLabel *barPanel(QWidget *parent, const char *name, const char *text)
{
    auto *l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMargin(2);
    return l;
}
} // namespace

TDeskInquiryAnswerForm::TDeskInquiryAnswerForm(const InquiryAnswerProfile &profile, int tag,
                                               QWidget *parent)
    : TDeskForm(answerSpec(tag), Style::MDIChild, parent)
{
    setCaption(QString::fromUtf8(profile.caption.get()));

    auto *tools = new QWidget(this);
    tools->setObjectName(QStringLiteral("pnlTools"));
    tools->setAutoFillBackground(true);
    QPalette pal = tools->palette();
    const int bgr = profile.toolbarColour;
    // The profile's colour is read with red in its low byte and blue in its third byte, so
    // 0x0000FF gives pure red.
    pal.setColor(QPalette::Window, QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
    tools->setPalette(pal);
    Label1 = new QLabel(QString::fromUtf8("不接受詢價："), tools);
    Label1->setObjectName(QStringLiteral("Label1"));
    cboNoAskGrp = new QComboBox(tools);
    cboNoAskGrp->setObjectName(QStringLiteral("cboNoAskGrp"));
    cboNoAskGrp->setMinimumWidth(180);
    cmdReject = new QToolButton(tools);
    cmdReject->setObjectName(QStringLiteral("cmdReject"));
    cmdReject->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cmdReject->setIcon(style()->standardIcon(QStyle::SP_DialogNoButton));
    cmdDelete = new QToolButton(tools);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdDelete->setText(QString::fromUtf8("不顯示詢價[&H]"));
    cmdDelete->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cmdDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    pnlRight = new QWidget(tools);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    auto *right = new QHBoxLayout(pnlRight);
    right->addWidget(new QLabel(QString::fromUtf8("成交日期："), pnlRight));
    right->addWidget(new QLabel(QString::fromUtf8("給付結算日："), pnlRight));
    auto *top = new QHBoxLayout(tools);
    top->setContentsMargins(4, 2, 4, 2);
    top->addWidget(Label1);
    top->addWidget(cboNoAskGrp);
    top->addWidget(cmdReject);
    top->addWidget(cmdDelete);
    top->addStretch(1);
    top->addWidget(pnlRight);

    grdInquiry = new TNuGrid(this);
    grdInquiry->setObjectName(QStringLiteral("grdInquiry"));
    // Taken once here. The grid gives the column count, which columns are editable or selectable,
    // and where each logical column sits.
    const AnswerGrid grid = profile.grid();
    grdInquiry->SetColCount(grid.columns);
    grdInquiry->SetFixedCols(0);
    grdInquiry->SetFixedRows(1);
    grdInquiry->SetFixedColor(clBtnFace);
    grdInquiry->SetDefaultRowHeight(kAnswerRowHeight);
    grdInquiry->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine |
                           goDrawFocusSelected | goRowSizing | goColSizing | goEditing | goTabs);
    // Right after a typed rate goes on to the next cell, as in the quote
    // windows: typing on in the same cell would make another rate of it.
    grdInquiry->SetRightLeavesEditor(true);
    // A height of -12 runs before the width loop, so the time text and the wide texts below are
    // measured in the font the grid draws with.
    grdInquiry->Font().SetHeight(-12);
    // The time stands whole, seconds included, in the grid's font here.
    const int timeWidth =
        QFontMetrics(grdInquiry->Font().ToQFont()).horizontalAdvance(QStringLiteral("00:00:00")) +
        6;
    // A column's width is the largest of three values: the profile's width, the time text's width
    // (time column only), and the ink width of each of the profile's wide texts for that column.
    // Six pixels of padding are added to the measured widths.
    for (int c = 0; c < grid.columns; ++c) {
        grdInquiry->Columns().Items(c).Title().SetCaption(
            QString::fromUtf8(profile.titles->at(size_t(c))));
        grdInquiry->Columns().Items(c).SetReadOnly(!grid.editable(c));
        int width = c == grid.col(InquiryAnswerEngine::cTime)
                        ? std::max(profile.widths->at(size_t(c)), timeWidth)
                        : profile.widths->at(size_t(c));
        // A quote's cells are drawn bold italic once typed or sent.
        QFont drawn = grdInquiry->Font().ToQFont();
        drawn.setBold(grid.selectable(c));
        drawn.setItalic(grid.selectable(c));
        for (const InquiryAnswerProfile::WideText &w : profile.wideTexts)
            if (w.col == c)
                width =
                    std::max(width, CellTextWidths::InkWidth(drawn, QString::fromUtf8(w.text)) + 6);
        grdInquiry->SetColWidths(c, width);
        grdInquiry->Columns().Items(c).SetAlignment(
            gridAlignment(profile.alignments->at(size_t(c))));
    }

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnl1"));
    bar->setToolTip(QString::fromUtf8("報價＝Alt+S,追回＝Alt+C,不報價＝Alt+N"));
    pnlInfo = barPanel(bar, "pnlInfo", "申報訊息");
    pnlInfo->setAutoFillBackground(true);
    QPalette info = pnlInfo->palette();
    info.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    info.setColor(QPalette::WindowText, QColor(0xFF, 0xFF, 0x00));
    pnlInfo->setPalette(info);
    Panel2 = barPanel(bar, "Panel2", "接受全市場詢價");
    Panel6 = barPanel(bar, "Panel6", "報價＝Alt+S");
    Panel3 = barPanel(bar, "Panel3", "追回＝Alt+C");
    Panel4 = barPanel(bar, "Panel4", "不報價＝Alt+N");
    auto *b = new QHBoxLayout(bar);
    b->setContentsMargins(0, 0, 0, 0);
    b->setSpacing(1);
    b->addWidget(pnlInfo, 1);
    b->addWidget(Panel2);
    b->addWidget(Panel6);
    b->addWidget(Panel3);
    b->addWidget(Panel4);

    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);
    all->addWidget(tools);
    all->addWidget(grdInquiry, 1);
    all->addWidget(bar);

    InquiryAnswerEngine::Hooks hooks;
    // The engine reaches the window only through these hooks, so it must be created after every
    // widget a hook touches.
    hooks.changed = [this] { refresh(); };
    hooks.closeForm = [this] {
        // Closed after the handler has returned: the engine is still running.
        QPointer<TDeskInquiryAnswerForm> self(this);
        // The queued call runs on a later pass of the event loop. The QPointer turns it into a
        // no-op if the window was destroyed in the meantime.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->Close();
            },
            Qt::QueuedConnection);
    };
    hooks.focusGrid = [this] {
        if (grdInquiry->isVisible())
            grdInquiry->setFocus();
    };
    hooks.fitWidth = [this] { fitWidth(); };
    // The engine asks the desk's login state and the window caption, the caption in Big5, through
    // these callbacks.
    hooks.loggedIn = [] { return DeskLoggedIn(); };
    hooks.caption = [this] { return toBig5(Caption()); };
    engine_ = std::make_unique<InquiryAnswerEngine>(profile, deskFrame(), hooks);

    // While refresh resizes or refills the grid, cell changes are not passed to the engine, and
    // can keeps the value the grid passed in.
    grdInquiry->OnSelectCell = [this](TMyCustomGrid *, int c, int r, bool &can) {
        if (refreshing_)
            return;
        can = engine_->SelectCell(c, r);
    };
    // Every change of the editor's text reaches the engine in Big5 as it is typed, not only when
    // the cell is left.
    grdInquiry->OnSetEditText = [this](TMyCustomGrid *, int c, int r, const QString &v) {
        engine_->typeCell(c, r, toBig5(v));
    };
    grdInquiry->OnKeyPress = [this](TMyCustomGrid *, QChar &key) {
        guarded("grdInquiryKeyPress", [&] {
            // Setting key to 0 swallows the key. The engine returns the character to let through,
            // or 0 to drop it.
            const int c = grdInquiry->Col(), r = grdInquiry->Row();
            // Only the rate and amount cells take keys, and only ASCII ones.
            if (!engine_->grid().editable(c) || key.unicode() > 0x7F) {
                key = QChar(0);
                return;
            }
            // The key replaces a selected rate: counted without it, at the
            // caret.
            const QString into = grdInquiry->TypedIntoText();
            // The caret is counted in Big5 bytes of the text before it. With "1.2" and the caret
            // after "1.", the engine gets 2.
            const size_t caret = toBig5(into.left(grdInquiry->TypedIntoCaret())).size();
            const char k = engine_->KeyPress(c, r, toBig5(into), caret, char(key.unicode()));
            key = QChar(k);
            if (k)
                grdInquiry->update();
        });
    };
    grdInquiry->OnKeyDown = [this](TMyCustomGrid *, int &key, TShiftState shift) {
        // The cell's editor hands its keys on here: the window's Alt keys act
        // while a rate is typed too.
        if (FormKeyDown(key, shift)) {
            // Keys the window took are swallowed here so that the grid does not move as well.
            key = 0;
            return;
        }
        const VirtualKey vk = VirtualKeyOf(key);
        const InquiryAnswerProfile &p = engine_->profile();
        // End never moves the grid on its own. It jumps to the profile's endMovesTo column, or
        // does nothing when that is negative.
        if (vk == VK_END) {
            key = 0;
            if (p.endMovesTo >= 0)
                grdInquiry->SetCol(p.endMovesTo);
        } else if (grdInquiry->Col() == p.keyStopCol && (vk == VK_RIGHT || vk == VK_TAB))
            key = 0;
    };
    grdInquiry->OnTopLeftChanged = [this](TMyCustomGrid *) {
        guarded("grdInquiryTopLeftChanged", [this] { grdInquiryTopLeftChanged(); });
    };
    grdInquiry->OnGetCellColor = [this](TMyCustomGrid *, int row, int col, TGridDrawState state,
                                        TMyBrush &, TMyFont &font) {
        // The header row keeps the grid's own colours.
        if (row < 1)
            return;
        const InquiryAnswerEngine::CellStyle s = engine_->cellStyle(col, row);
        const bool selected = state == gdSelected || state == (gdSelected | gdFocused);
        // A colour of -1 means no colour of its own. Selected cells keep the grid's selection text
        // colour. Bold and italic only ever turn styles on.
        if (s.colour != -1 && !selected)
            font.SetColor(gridColour(s.colour));
        if (s.bold)
            font.SetStyleBit(fsBold, true);
        if (s.italic)
            font.SetStyleBit(fsItalic, true);
    };

    // Each handler runs inside guarded, under the handler's name.
    connect(cmdReject, &QToolButton::clicked, this,
            [this] { guarded("cmdRejectClick", [this] { cmdRejectClick(); }); });
    connect(cmdDelete, &QToolButton::clicked, this,
            [this] { guarded("cmdDeleteClick", [this] { cmdDeleteClick(); }); });
    connect(cboNoAskGrp, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { guarded("cboNoAskGrpChange", [&] { cboNoAskGrpChange(i); }); });

    // Alt+S and friends reach the window through the grid's editor as well.
    grdInquiry->installEventFilter(this);
    // The viewport is filtered both for keys and for its Resize events, which move the row
    // buttons.
    grdInquiry->viewport()->installEventFilter(this);
    pnlRight->hide();
    // The current cell starts on a cell that may be edited.
    grdInquiry->SetRow(1);
    grdInquiry->SetCol(grid.col(InquiryAnswerEngine::cBuyAmount));
    // The size is set before created_ is true, so resizeEvent does not call the engine from inside
    // the constructor.
    resize(profile.clientWidth, 300);
    // The engine is started and the refusal combo filled only when InitForm succeeds. Otherwise
    // the window stays with empty contents.
    if (InitForm()) {
        engine_->Start();
        for (const std::string &item : engine_->refusalItems())
            cboNoAskGrp->addItem(fromBig5(item));
        refresh();
    }
    created_ = true;
}

TDeskInquiryAnswerForm::~TDeskInquiryAnswerForm() = default;

std::intptr_t TDeskInquiryAnswerForm::handleMessage(const WindowMessage &m)
{
    // Raises the window and answers 0 without passing the message to TDeskForm.
    if (m.msg == WM_BRINGTOFRONT2) {
        raise();
        return 0;
    }
    return TDeskForm::handleMessage(m);
}

void TDeskInquiryAnswerForm::refresh()
{
    // Guards against re-entry. Grid changes made below can fire the grid's callbacks, and those
    // would call back into refresh.
    if (refreshing_)
        return;
    refreshing_ = true;
    const InquiryAnswerEngine &e = *engine_;
    grdInquiry->BeginCellUpdate();
    if (grdInquiry->RowCount() != e.rowCount())
        grdInquiry->SetRowCount(e.rowCount());
    // The cell under an open editor is left as it is, so a rate being typed is not overwritten by
    // the engine's copy.
    const bool editing = grdInquiry->EditorMode() && grdInquiry->InplaceEditor() &&
                         grdInquiry->InplaceEditor()->Placed();
    for (int r = 0; r < e.rowCount(); ++r)
        for (int c = 0; c < e.grid().columns; ++c) {
            if (editing && r == grdInquiry->Row() && c == grdInquiry->Col())
                continue;
            // Only cells that differ are written. For a 10-column grid with 5 rows, one changed
            // rate means one SetCells call instead of 50.
            if (grdInquiry->Cells(c, r) != e.cell(c, r))
                grdInquiry->SetCells(c, r, e.cell(c, r));
        }
    grdInquiry->EndCellUpdate();
    grdInquiry->update();
    pnlInfo->setText(fromBig5(e.info()));
    Panel2->setText(fromBig5(e.refusalText()));
    cmdReject->setText(QString::fromUtf8(e.rejectCaption().c_str()));
    // The caption's mnemonic would click the button besides the window's own
    // Alt+R / Alt+I, switching the mode twice: the window's keys have it.
    cmdReject->setShortcut(QKeySequence());
    cmdReject->setEnabled(e.inputsEnabled());
    cmdDelete->setEnabled(e.inputsEnabled());
    Label1->setEnabled(e.refusalComboEnabled());
    cboNoAskGrp->setEnabled(e.refusalComboEnabled());
    if (cboNoAskGrp->currentIndex() != e.refusalIndex())
        cboNoAskGrp->setCurrentIndex(e.refusalIndex());
    syncButtons();
    // The grid may have created its in-place editor since the last refresh. This gives it the
    // window's filter so Alt keys typed in it reach FormKeyDown.
    if (QWidget *ed = grdInquiry->InplaceEditor())
        ed->installEventFilter(this);
    refreshing_ = false;
}

// image picks the icon: 0 apply, 1 back arrow, 2 cancel; other values fall outside kImages. The
// hint is stored as tooltip and as the "hint" property, which the click handlers read back. The
// button is a child of the viewport, so it is positioned in viewport coordinates. It takes no
// focus, so clicking it leaves focus on the grid. It starts hidden until placeButtons shows it.
QPushButton *TDeskInquiryAnswerForm::makeButton(int image, const QString &caption,
                                                const std::string &hint)
{
    static const QStyle::StandardPixmap kImages[3] = {
        QStyle::SP_DialogApplyButton, QStyle::SP_ArrowBack, QStyle::SP_DialogCancelButton};
    auto *b = new QPushButton(caption, grdInquiry->viewport());
    b->setIcon(style()->standardIcon(kImages[image]));
    b->setToolTip(QString::fromLatin1(hint.c_str()));
    b->setProperty("hint", QByteArray::fromStdString(hint));
    QFont f = b->font();
    f.setPointSize(9);
    b->setFont(f);
    b->setFocusPolicy(Qt::NoFocus);
    b->hide();
    return b;
}

void TDeskInquiryAnswerForm::syncButtons()
{
    // Buttons of rows that are gone (deleted or hidden) are freed with them.
    std::map<std::string, RowButtons> keep;
    // Buttons of an inquiry that is still listed are moved from buttons_ into keep. What is left
    // in buttons_ afterwards belongs to inquiries that are gone.
    for (const AnswerInquiry &inq : engine_->inquiries()) {
        const std::string hint = InquiryAnswerEngine::ButtonHint(inq);
        auto it = buttons_.find(hint);
        if (it != buttons_.end()) {
            keep[hint] = it->second;
            buttons_.erase(it);
            continue;
        }
        // A new inquiry gets its three buttons, each bound to its own pointer, so a click can read
        // its hint.
        RowButtons rb;
        rb.quote = makeButton(0, QString::fromUtf8("申報"), hint);
        rb.withdraw = makeButton(1, QString::fromUtf8("申報"), hint);
        rb.noQuote = makeButton(2, QString(), hint);
        connect(rb.quote, &QPushButton::clicked, this,
                [this, b = rb.quote] { guarded("cmdSendClick", [&] { cmdSendClick(b); }); });
        connect(rb.withdraw, &QPushButton::clicked, this,
                [this, b = rb.withdraw] { guarded("cmdCancelClick", [&] { cmdCancelClick(b); }); });
        connect(rb.noQuote, &QPushButton::clicked, this, [this, b = rb.noQuote] {
            guarded("cmdNoQuoteClick", [&] { cmdNoQuoteClick(b); });
        });
        keep[hint] = rb;
    }
    for (auto &gone : buttons_) {
        for (QPushButton *b : {gone.second.quote, gone.second.withdraw, gone.second.noQuote}) {
            b->hide();
            // deleteLater defers the deletion to the event loop, so a button whose own click led
            // here is not destroyed while its handler runs.
            b->deleteLater();
        }
    }
    // The kept and new buttons replace the map, and placement follows at once.
    buttons_.swap(keep);
    placeButtons();
}

void TDeskInquiryAnswerForm::placeButtons()
{
    for (const AnswerInquiry &inq : engine_->inquiries()) {
        auto it = buttons_.find(InquiryAnswerEngine::ButtonHint(inq));
        if (it == buttons_.end())
            continue;
        QPushButton *bs[3] = {it->second.quote, it->second.withdraw, it->second.noQuote};
        // Button k goes to logical column cQuoteButton + k, in the order quote, withdraw, no
        // quote.
        for (int k = 0; k < 3; ++k) {
            QPushButton *b = bs[k];
            b->hide();
            b->setEnabled(inq.buttonsEnabled);
            const int col = engine_->grid().col(InquiryAnswerEngine::cQuoteButton + k);
            const TRect r = grdInquiry->CellRect(col, inq.Row);
            // A cell rect with a zero top or left, or a row beyond the grid's row count, leaves
            // the button hidden. Visible buttons are one pixel larger than the cell in each
            // direction to cover its grid lines.
            if (r.Top != 0 && r.Left != 0 && inq.Row < grdInquiry->RowCount()) {
                b->setGeometry(r.Left, r.Top, grdInquiry->ColWidths(col) + 1,
                               grdInquiry->DefaultRowHeight() + 1);
                b->show();
            }
        }
    }
}

// Returns all-null buttons when no inquiry is at the row or the inquiry has no buttons.
TDeskInquiryAnswerForm::RowButtons TDeskInquiryAnswerForm::buttonsOfRow(int row) const
{
    const AnswerInquiry *inq = engine_->inquiryAt(row);
    if (!inq)
        return {};
    auto it = buttons_.find(InquiryAnswerEngine::ButtonHint(*inq));
    return it == buttons_.end() ? RowButtons{} : it->second;
}

void TDeskInquiryAnswerForm::fitWidth()
{
    // What the grid's font added to the columns' widths.
    int fontExtra = 0;
    // For example, profile widths 50 and 60 set to 58 and 60 give an extra of 8 pixels.
    for (int c = 0; c < engine_->grid().columns; ++c)
        fontExtra += grdInquiry->ColWidths(c) - engine_->profile().widths->at(size_t(c));
    // The engine's width from the profile, plus the font extra and two MDI frame widths, minus 3.
    // A visible vertical scroll bar adds its width.
    int w = engine_->gridWidth(grdInquiry->GridLineWidth()) + fontExtra +
            2 * style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth) - 3;
    if (grdInquiry->verticalScrollBar() && grdInquiry->verticalScrollBar()->isVisible())
        w += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QWidget *f = frame();
    // When the window sits inside another frame, the frame keeps its margin. With a margin of 10
    // and w = 500, the form gets 504 and the frame 514.
    const QSize extra = f && f != this ? f->size() - size() : QSize();
    resize(w + 4, height());
    if (f && f != this)
        f->resize(w + 4 + extra.width(), f->height());
}

void TDeskInquiryAnswerForm::cmdSendClick(QPushButton *sender)
{
    // The hint tells the engine which inquiry's row the clicked button belongs to.
    engine_->cmdSendClick(sender->property("hint").toByteArray().toStdString());
}

void TDeskInquiryAnswerForm::cmdCancelClick(QPushButton *sender)
{
    engine_->cmdCancelClick(sender->property("hint").toByteArray().toStdString());
}

void TDeskInquiryAnswerForm::cmdNoQuoteClick(QPushButton *sender)
{
    engine_->cmdNoQuoteClick(sender->property("hint").toByteArray().toStdString());
}

void TDeskInquiryAnswerForm::cmdRejectClick()
{
    engine_->cmdRejectClick();
}

void TDeskInquiryAnswerForm::cmdDeleteClick()
{
    engine_->cmdDeleteClick();
}

void TDeskInquiryAnswerForm::cboNoAskGrpChange(int index)
{
    engine_->cboNoAskGrpChange(index);
}

// After scrolling, the engine repaints everything, and through changed the buttons are moved to
// their cells' new places.
void TDeskInquiryAnswerForm::grdInquiryTopLeftChanged()
{
    engine_->RepaintAll();
}

HoldsUnsavedWork::Work TDeskInquiryAnswerForm::UnsavedWork()
{
    Work work;
    guarded("UnsavedWork", [&] {
        std::vector<std::string> what;
        std::vector<WorkKind> kinds;
        // Each unsent answer's text is listed. Kinds are listed once each, in the order they are
        // first seen.
        for (const InquiryAnswerEngine::Unsent &u : engine_->UnsentAnswers()) {
            what.push_back(u.text);
            const WorkKind kind = u.amount ? WorkKind::AnswerAmount : WorkKind::AnswerRate;
            if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
                kinds.push_back(kind);
        }
        work = Work::of("報價尚未送出！", what, kinds);
    });
    return work;
}

std::vector<WorkKind> TDeskInquiryAnswerForm::WorkKinds() const
{
    // The amount kind is offered only for profiles where the amount is quoted.
    if (engine_->profile().amountIsQuoted)
        return {WorkKind::AnswerRate, WorkKind::AnswerAmount};
    return {WorkKind::AnswerRate};
}

void TDeskInquiryAnswerForm::DeskFormClose(CloseAction &action)
{
    action = engine_->CloseMinimises() ? CloseAction::Minimize : CloseAction::Free;
}

void TDeskInquiryAnswerForm::StopTimers()
{
    // Stops each timer id from 0 up to kTimers - 1.
    for (int t = 0; t < InquiryAnswerEngine::kTimers; ++t)
        engine_->stopTimer(InquiryAnswerEngine::TimerId(t));
}

bool TDeskInquiryAnswerForm::FormKeyDown(int key, TShiftState shift)
{
    const VirtualKey vk = VirtualKeyOf(key);
    // Only Alt alone with a letter counts. Alt+Shift+S or Ctrl+Alt+S return false and go on as
    // normal keys.
    if ((shift & (ssAlt | ssCtrl | ssShift)) != ssAlt || vk < VK_A || vk > VK_Z)
        return false;
    bool handled = false;
    guarded("FormKeyDown", [&] {
        // A rate being typed is taken first, as leaving the cell would take it.
        if (engine_->AltKeyActs(vk) && grdInquiry->EditorMode())
            grdInquiry->HideEditor();
        handled = engine_->AltKey(vk);
    });
    return handled;
}

void TDeskInquiryAnswerForm::keyPressEvent(QKeyEvent *event)
{
    // Keys that are not the window's go on to TDeskForm.
    if (FormKeyDown(event->key(), TMyCustomGrid::ShiftFromQt(event->modifiers()))) {
        event->accept();
        return;
    }
    TDeskForm::keyPressEvent(event);
}

bool TDeskInquiryAnswerForm::eventFilter(QObject *watched, QEvent *event)
{
    // The buttons follow their cells when the grid's area changes size.
    if (watched == grdInquiry->viewport() && event->type() == QEvent::Resize && engine_ &&
        !refreshing_)
        placeButtons();
    // The form previews the keys: Alt+letters pressed in the grid or its
    // editor are the window's.
    if (event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // Returning true consumes the key, so the grid or its editor never sees a key the window
        // has taken.
        if (FormKeyDown(k->key(), TMyCustomGrid::ShiftFromQt(k->modifiers())))
            return true;
    }
    return TDeskForm::eventFilter(watched, event);
}

void TDeskInquiryAnswerForm::resizeEvent(QResizeEvent *event)
{
    TDeskForm::resizeEvent(event);
    // Resizes during construction are ignored. Later ones have the engine repaint, which goes
    // through refresh and places the buttons again.
    if (created_ && engine_)
        guarded("FormResize", [this] { engine_->RepaintAll(); });
}

} // namespace korz
