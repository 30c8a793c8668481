/*
 * A quote-entry window, an MDI child, laid out top to bottom as an optional rate-index bar, a
 * function panel with delete, delete-all and adjust-height buttons, and an editable grid whose
 * columns, blocks and colours come from a QuoteProfile, plus a column-visibility popup and a
 * caption-bar button per column group. A QuoteWindowEngine owns the rows and their rules: the form
 * hands it hooks into the grid and the window, and forwards the grid's edit, key and selection
 * events to it and its entry. Work the engine defers is posted as WM_USER with two 16-bit values
 * packed into lParam and comes back through handleMessage to WMQuoteCommand. refresh copies the
 * engine's model into the grid and then fits the window to it. The rows are stored once, at close
 * or at destruction.
 */
#include "desks/common/TDeskQuoteForm.h"

#include "components/controls/Widget.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "components/rosegrid/TRxInplaceEdit.h"
#include "core/text/CommandCodes.h"
#include "desks/common/TMyHintWindow.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"
#include "platform/VirtualKeys.h"
#include "platform/WindowMessages.h"
#include "platform/widgets/FormColours.h"
#include "platform/widgets/FormPlacement.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korz
{
namespace
{
// Default placement section; SaveLayoutToIni points the placement at another section only for one
// save and then returns to this one.
const char *const kPlacementSection = "BOND\\NewQuote\\FormPlacement";

// The two pictures of the anonymity cells (21 x 13): anonymous, named.
QPixmap anonymityPicture(bool named)
{
    // Drawn rather than loaded: a head and shoulders, blue for named and grey for anonymous. Only
    // the anonymous picture gets the dark bar across the face.
    QPixmap pm(21, 13);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(named ? QColor(0, 0, 192) : QColor(128, 128, 128));
    p.drawEllipse(QRectF(7, 0, 7, 6));
    p.drawRoundedRect(QRectF(4, 6.5, 13, 6.5), 3, 3);
    if (!named) {
        p.setBrush(QColor(32, 32, 32));
        p.drawRect(QRectF(6, 2, 9, 2));
    }
    return pm;
}
} // namespace

TDeskQuoteForm::TDeskQuoteForm(std::unique_ptr<QuoteProfile> profile, QWidget *parent)
    : TDeskForm(
          [&] {
              FrameSpec spec;
              spec.tag = profile->tag();
              spec.notices.close = FrameNotices::Close::OwnTag;
              spec.sendForm = SendForm::Whole;
              spec.result = 1;
              return spec;
          }(),
          Style::MDIChild, parent),
      profile_(std::move(profile))
{
    // The anonymity pictures and every widget must exist before the engine is made, because the
    // hooks below call DataGrid, FutherContentLbl and refresh.
    setSystemMenuOnly(profile_->systemMenuOnly);
    anonymities_[0] = anonymityPicture(false);
    anonymities_[1] = anonymityPicture(true);
    buildPanels();
    buildGrid();
    buildMenu();
    buildGroupButtons();

    QuoteWindowHooks hooks;
    hooks.post = [this](int command, int a, int b) {
        // Packs two values into lParam, a in the high 16 bits and b in the low 16; for example
        // a=3, b=5 gives 0x30005. WMQuoteCommand reads each back only as an unsigned 16-bit value.
        PostMessage(Handle(), WM_USER, command, (std::intptr_t(a) << 16) | (b & 0xFFFF));
    };
    hooks.editorOpen = [this] { return DataGrid->Editing(); };
    hooks.closeEditor = [this] { DataGrid->EndEdit(true); };
    hooks.cancelQueued = [this] { return DataGrid->EditCancelPending(); };
    hooks.gotoCell = [this](int col, int row) { DataGrid->GotoCell(col, row); };
    hooks.changed = [this] { refresh(); };
    // While a reply is awaited the caption flashes.
    hooks.flash = [this](bool inverted) { flashWaiting(inverted); };
    hooks.indexName = [this] {
        return FutherContentLbl ? toBig5(FutherContentLbl->text()) : std::string();
    };
    engine_ = std::make_unique<QuoteWindowEngine>(*profile_, deskFrame(), hooks);
    // Runs after the engine exists, because the grid's callbacks keep a reference to it.
    bindGrid();

    // The layout text must split into a file and a section; when it does not, nothing is saved.
    deskFrame().setCommand(cmSaveLayout, [this](const std::string &text, std::intptr_t &) {
        std::string file, section;
        if (SplitLayoutText(text, file, section))
            SaveLayoutToIni(file, section);
    });

    lunit->setText(QString::fromUtf8(profile_->unitText().c_str()));
    // An empty unit text hides the label, so the function panel shows no blank gap.
    lunit->setVisible(!lunit->text().isEmpty());
    InitForm();
    engine_->LoadPartyBrokers();
    // The last stored quotation is read from the group ini using the profile's read key; the close
    // path writes it back with the profile's write key.
    QuoteStoredRows(*engine_).LoadLastQuotation(QuoteStoredRows::groupIni(),
                                                profile_->lastQuotationRead);
    rxfpNewQuote = new FormPlacement(*this, QString::fromLatin1(kPlacementSection));
    hintWindow = new TMyHintWindow(ColorToQColor(TColor(profile_->editHintRight)),
                                   ColorToQColor(TColor(profile_->editHintLeft)), this);
    // The press timer (30 ms) shows a button held down before it is clicked; the hint timer (1000
    // ms) hides the editing hint. Both start disabled and are enabled only when needed.
    rxtmButton.setEnabled(false);
    rxtmButton.setInterval(30);
    rxtmButton.setOnTimer([this] { guarded("rxtmButtonTimer", [this] { rxtmButtonTimer(); }); });
    rxtmCancelHint.setEnabled(false);
    rxtmCancelHint.setInterval(1000);
    rxtmCancelHint.setOnTimer(
        [this] { guarded("rxtmCancelHintTimer", [this] { rxtmCancelHintTimer(); }); });
    // The first refresh fills the grid from the rows just loaded and sizes the window.
    refresh();
}

TDeskQuoteForm::~TDeskQuoteForm()
{
    // Timers stop before the rows are saved, so no tick can run on a form being torn down.
    // saveRows does nothing if a close has already saved.
    StopTimers();
    saveRows();
}

void TDeskQuoteForm::buildPanels()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The rate index bar: only a window quoting for one rate index has it.
    UP_Panel = nullptr;
    FutherContentLbl = nullptr;
    // Without a rate index both pointers stay nullptr. indexBarHeight, the indexName hook and
    // fitFormToGrid all allow for that.
    if (profile_->usesRateIndex()) {
        UP_Panel = new QWidget(this);
        UP_Panel->setObjectName(QStringLiteral("UP_Panel"));
        UP_Panel->setFixedHeight(20);
        fillBackground(UP_Panel, 0x003E5F80);
        auto *upLayout = new QHBoxLayout(UP_Panel);
        upLayout->setContentsMargins(4, 0, 4, 0);
        FutherContentLbl = new QLabel(UP_Panel);
        FutherContentLbl->setObjectName(QStringLiteral("FutherContentLbl"));
        QFont bold(QStringLiteral("Verdana"));
        bold.setBold(true);
        FutherContentLbl->setFont(bold);
        QPalette lp = FutherContentLbl->palette();
        lp.setColor(QPalette::WindowText, Qt::white);
        FutherContentLbl->setPalette(lp);
        upLayout->addWidget(FutherContentLbl);
        layout->addWidget(UP_Panel);
    }

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *p1 = new QVBoxLayout(Panel1);
    p1->setContentsMargins(0, 0, 0, 0);
    p1->setSpacing(0);
    pnlFunction = new QWidget(Panel1);
    pnlFunction->setObjectName(QStringLiteral("pnlFunction"));
    pnlFunction->setFixedHeight(24);
    fillBackground(pnlFunction, profile_->functionColour);
    auto *fl = new QHBoxLayout(pnlFunction);
    fl->setContentsMargins(2, 1, 2, 1);
    fl->setSpacing(2);
    // Builds one speed button on the function panel at a fixed 36 x 20. Its tooltip names the key
    // that keyDown maps to it.
    auto button = [this, fl](const char *name, QStyle::StandardPixmap icon, const char *hint) {
        auto *b = new QToolButton(pnlFunction);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(QString::fromUtf8(hint));
        b->setFixedSize(36, 20);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus
        fl->addWidget(b);
        return b;
    };
    sbDelete = button("sbDelete", QStyle::SP_DialogDiscardButton, "刪除\r\n[Delete]");
    sbDeleteAll = button("sbDeleteAll", QStyle::SP_TrashIcon, "刪除全部\r\n[Shift-Delete]");
    sbAdjustHeight =
        button("sbAdjustHeight", QStyle::SP_TitleBarShadeButton, "調整視窗為最佳高度\r\n[F1]");
    lunit = new QLabel(pnlFunction);
    lunit->setObjectName(QStringLiteral("lunit"));
    fl->addWidget(lunit);
    fl->addStretch();
    connect(sbDelete, &QToolButton::clicked, this,
            [this] { guarded("sbDeleteClick", [this] { sbDeleteClick(); }); });
    connect(sbDeleteAll, &QToolButton::clicked, this,
            [this] { guarded("sbDeleteAllClick", [this] { sbDeleteAllClick(); }); });
    connect(sbAdjustHeight, &QToolButton::clicked, this,
            [this] { guarded("sbAdjustHeightClick", [this] { sbAdjustHeightClick(); }); });
    p1->addWidget(pnlFunction);
    // Stretch factor 1 gives Panel1, and so the grid added under pnlFunction in buildGrid, all the
    // height the index bar leaves.
    layout->addWidget(Panel1, 1);
}

void TDeskQuoteForm::buildGrid()
{
    const QuoteProfile &p = *profile_;
    DataGrid = new TRoseColoredGrid(Panel1);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    DataGrid->SetColCount(p.columnCount());
    // The title rows plus one empty data row, so there is always a row to type into before the
    // model sets the real count.
    DataGrid->SetRowCount(p.fixedRows + 1);
    DataGrid->SetFixedRows(p.fixedRows);
    DataGrid->SetFixedCols(0);
    DataGrid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSizing |
                         goColSizing | goEditing);
    // Sideways too once the columns are wider than the area (fitFormToGrid).
    DataGrid->SetScrollBars(ssVertical);
    DataGrid->Font().SetColor(QColorToColor(QColor(0, 0, 255)));
    DataGrid->SetFixedColor(p.fixedColour);
    if (p.fontHeight != 0)
        DataGrid->Font().SetHeight(p.fontHeight);
    const qreal dpi =
        QApplication::primaryScreen() ? QApplication::primaryScreen()->logicalDotsPerInch() : 96;
    // 16 pixels at 96 logical dpi; any other dpi, or no screen reported, gets 18.
    DataGrid->SetDefaultRowHeight(int(dpi) == 96 ? 16 : 18);
    DataGrid->SetClipboardEnabled(false);
    DataGrid->SetAfterLastCellEdit(lc_stop);
    // The column titles stand in the last title row.
    const int titles = p.fixedRows - 1;
    for (int c = 0; c < p.columnCount(); ++c) {
        const QuoteColumn &col = p.columns[size_t(c)];
        DataGrid->SetColWidths(c, col.width);
        DataGrid->SetCellText(c, titles, QString::fromUtf8(col.title));
        DataGrid->FontCol(c).SetColor(TColor(col.colour));
        const int g = p.groupOf(c);
        // A column outside every block, or in a block without a colour, takes the profile's title
        // colour. A block's colour paints both its title cells and its body.
        const unsigned block = g >= 0 ? p.groups[size_t(g)].colour : kNoBlockColour;
        if (block == kNoBlockColour) {
            DataGrid->SetColorFixedCol(c, TColor(p.titleColour));
        } else {
            DataGrid->SetColorFixedCol(c, TColor(block));
            DataGrid->BrushCol(c).SetColor(TColor(block));
        }
    }
    // Above them the blocks' titles, each merged over its columns; the
    // columns before the first block share one blank cell.
    if (!p.groups.empty()) {
        // Assumes the blocks are listed in column order. For example, a first block starting at
        // column 3 merges columns 0 to 2 of the top row.
        DataGrid->MergeCells(0, p.groups.front().first - 1, 0);
        for (const QuoteColumnGroup &g : p.groups) {
            DataGrid->MergeCells(g.first, g.last, 0);
            DataGrid->SetCellText(g.first, 0, QString::fromUtf8(g.title));
        }
    }
    DataGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    Panel1->layout()->addWidget(DataGrid);
}

void TDeskQuoteForm::buildMenu()
{
    const QuoteProfile &p = *profile_;
    pmVisibility = new QMenu(this);
    pmVisibility->setObjectName(QStringLiteral("pmVisibility"));
    // Indexed by column and left nullptr for a column with no menu item, which therefore cannot be
    // hidden. refresh skips the null entries.
    visibilityItems.assign(size_t(p.columnCount()), nullptr);
    bool first = true;
    for (int c = 0; c < p.columnCount(); ++c) {
        const QuoteColumn &col = p.columns[size_t(c)];
        if (!col.item)
            continue;
        QAction *a = pmVisibility->addAction(QString::fromUtf8(col.item));
        a->setCheckable(true);
        a->setChecked(true);
        // The action's data is its column index, which PopupMenuItemClick reads back.
        a->setData(c);
        visibilityItems[size_t(c)] = a;
        connect(a, &QAction::triggered, this,
                [this, a] { guarded("PopupMenuItemClick", [&] { PopupMenuItemClick(a); }); });
        // A separator after the first item and after each block but the last.
        const int g = p.groupOf(c);
        // With three blocks, separators follow the last column of the first two blocks only; the
        // last block is followed by the fixed separator before the buttons item.
        const bool blockEnds =
            g >= 0 && size_t(g) + 1 < p.groups.size() && c == p.groups[size_t(g)].last;
        if (first || blockEnds)
            pmVisibility->addSeparator();
        first = false;
    }
    pmVisibility->addSeparator();
    miButtons = pmVisibility->addAction(QString::fromUtf8("功能按鈕"));
    miButtons->setCheckable(true);
    miButtons->setChecked(true);
    // Given the index one past the last column, so its data never names a real column.
    miButtons->setData(p.columnCount());
    connect(miButtons, &QAction::triggered, this,
            [this] { guarded("miButtonsClick", [this] { miButtonsClick(); }); });
    connect(DataGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Every popup is gated by the engine. The same menu opens from the form itself when the
        // profile sets windowPopup.
        if (engine_->popupEnabled())
            pmVisibility->popup(DataGrid->mapToGlobal(at));
    });
    if (p.windowPopup) {
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
            if (engine_->popupEnabled())
                pmVisibility->popup(mapToGlobal(at));
        });
    }
}

void TDeskQuoteForm::buildGroupButtons()
{
    QFont glyphs(QStringLiteral("Wingdings 2"));
    // Glyphs normally come from the symbol font. With textGlyphs they are drawn as bold letters in
    // the form's own font.
    if (profile_->textGlyphs) {
        glyphs = font();
        glyphs.setBold(true);
    }
    for (const QuoteColumnGroup &g : profile_->groups) {
        auto *w = new TWidget(this);
        w->setObjectName(QString::fromLatin1(g.button));
        w->setFont(glyphs);
        w->setGlyph(QLatin1Char(g.glyph));
        w->setFontColor(TColor(g.glyphColour));
        w->setShowHint(true);
        w->OnClick = [this](TWidget *sender) { guarded("wdgClick", [&] { wdgClick(sender); }); };
        // The position in groupButtons is the group's index; wdgClick and refresh both depend on
        // that order.
        groupButtons.push_back(w);
    }
}

void TDeskQuoteForm::wdgClick(TWidget *Sender)
{
    // Finds the sender's index by a linear search and passes it to the engine inside
    // KeepingRightEdge. A sender not in the list does nothing.
    KeepingRightEdge([&] {
        for (size_t g = 0; g < groupButtons.size(); ++g)
            if (groupButtons[g] == Sender)
                engine_->groupClick(int(g));
    });
}

void TDeskQuoteForm::bindGrid()
{
    QuoteWindowEngine &e = *engine_;
    // These callbacks ask the engine for a cell's edit rules: whether it is editable, its list,
    // whether entries must be in the list, and its numeric and length limits.
    DataGrid->OnInquireCellEditable = [&e](TMyCustomGrid *, int c, int r, bool &result) {
        result = e.cellEditable(c, r);
    };
    DataGrid->OnGetEditStyle = [&e](TMyCustomGrid *, int c, int, TInplaceEditStyle &style) {
        switch (e.editStyle(c)) {
        case QuoteWindowEngine::EditStyle::DescendingPickList:
            style = ieDescendingPickList;
            break;
        case QuoteWindowEngine::EditStyle::PickList:
            style = iePickList;
            break;
        case QuoteWindowEngine::EditStyle::Simple:
            style = ieSimple;
            break;
        }
    };
    DataGrid->OnGetPicklist = [&e](TMyCustomGrid *, int c, int r, std::vector<std::string> &list) {
        list = e.pickList(c, r);
    };
    DataGrid->OnInquireValidateEditWithList = [&e](TMyCustomGrid *, int c, int, bool &result) {
        result = e.mustBeInList(c);
    };
    DataGrid->OnInquireCellEditInfo = [&e](TMyCustomGrid *, int c, int, double &maxV, double &minV,
                                           unsigned &intLen, unsigned &fracLen, unsigned &maxText,
                                           std::string &defaultText) {
        const QuoteWindowEngine::EditLimits l = e.editLimits(c);
        maxV = l.maxValue;
        minV = l.minValue;
        intLen = l.integerDigits;
        fracLen = l.fractionDigits;
        maxText = l.maxText;
        defaultText = l.defaultText;
    };
    DataGrid->OnBeforeEdit = [this](TMyCustomGrid *, int c, int r) {
        // The filter is installed on every edit start, so eventFilter sees the keys of whatever
        // editor the grid has just opened.
        if (QWidget *ed = DataGrid->InplaceEditor())
            ed->installEventFilter(this);
        guarded("DataGridBeforeEdit", [&] {
            showEditHint(c, r);
            engine_->entry().beforeEdit(c, r);
        });
    };
    DataGrid->OnAfterEdit = [this](TMyCustomGrid *, int c, int r) {
        guarded("DataGridAfterEdit", [&] {
            hintWindow->hide();
            // The engine receives the text left in the grid cell when the editor closes.
            engine_->entry().afterEdit(c, r, DataGrid->Cells(c, r));
        });
    };
    DataGrid->OnCancelEdit = [this](TMyCustomGrid *, int c, int r) {
        guarded("DataGridCancelEdit", [&] {
            hintWindow->hide();
            engine_->entry().cancelEdit(c, r);
        });
    };
    DataGrid->OnSelectCell = [this](TMyCustomGrid *, int c, int r, bool &can) {
        // While refresh is rewriting rows and cells, the grid's own selection moves are not
        // reported to the engine, and the answer is left as the grid had it.
        if (refreshing_)
            return;
        can = engine_->entry().canSelect(c, r);
        if (can)
            engine_->cellSelected(c, r);
    };
    DataGrid->OnKeyDown = [this](TMyCustomGrid *, int &key, TShiftState shift) {
        guarded("DataGridKeyDown", [&] { keyDown(key, shift); });
    };
    DataGrid->OnKeyPress = [this](TMyCustomGrid *, QChar &key) {
        guarded("DataGridKeyPress", [&] { keyPress(key); });
    };
    DataGrid->OnDblClick = [this](TMyCustomGrid *) {
        // A double-click on the top title row does nothing; elsewhere it acts
        // on the current cell.
        const bool onTop = dblClickRow_ == 0;
        dblClickRow_ = -1;
        if (onTop)
            return;
        guarded("DataGridDblClick",
                [&] { engine_->entry().toggleAnonymity(DataGrid->Col(), DataGrid->Row(), true); });
    };
    // Watched only for double-clicks, to learn the row under the mouse.
    DataGrid->viewport()->installEventFilter(this);
    DataGrid->OnDrawCell = [this](TMyCustomGrid *, int c, int r, const TRect &, TGridDrawState) {
        // Runs after the grid has drawn the cell; drawAnonymity paints its picture over the cell's
        // text.
        drawAnonymity(c, r);
    };
    DataGrid->OnFocusCellColor = [this](TMyCustomGrid *, int c, int, TColor &begin, TColor &end) {
        const unsigned from = profile_->focusColour(c);
        if (from == kNoBlockColour)
            return; // the grid's own
        begin = from;
        // The focused cell fades from the column's focus colour to white.
        end = 0x00FFFFFF;
    };
    DataGrid->OnCheckButton = [](TMyCustomGrid *, int c, int r, bool &enabled) {
        // The check button is enabled in cell (1, 1) only.
        enabled = c == 1 && r == 1;
    };
}

int TDeskQuoteForm::indexBarHeight() const
{
    return UP_Panel ? UP_Panel->height() : 0;
}

void TDeskQuoteForm::flashWaiting(bool inverted)
{
    // flashCaption inverts whatever colours are there, so it runs only on a change of state.
    // Running it twice for the same state would undo the flash.
    if (inverted == flashInverted_)
        return;
    flashInverted_ = inverted;
    flashCaption();
}

void TDeskQuoteForm::flashCaption()
{
    // The caption bar shows its colours inverted on every other tick and its
    // own ones again when the wait ends; the title bar is drawn in the
    // frame's highlight colours.
    QWidget *f = frame();
    QPalette p = f->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
            const QColor c = p.color(group, role);
            // Each channel is mirrored; for example (0, 120, 215) becomes (255, 135, 40). Applying
            // it twice restores the original.
            p.setColor(group, role, QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()));
        }
    f->setPalette(p);
    f->update();
}

void TDeskQuoteForm::showEditHint(int col, int row)
{
    const TRect r = DataGrid->CellRect(col, row);
    // Placed one default row height below the cell's top-left corner, so the hint sits just under
    // the cell being edited.
    const QPoint at =
        DataGrid->viewport()->mapToGlobal(QPoint(r.Left, r.Top + DataGrid->DefaultRowHeight()));
    hintWindow->ActivateHint(at, QString::fromUtf8("ESC 可取消編輯"));
    rxtmCancelHint.setEnabled(false);
    // Disabling and then re-enabling restarts the timer, so the hint stays a full second after the
    // latest edit start.
    rxtmCancelHint.setEnabled(true);
}

void TDeskQuoteForm::rxtmCancelHintTimer()
{
    rxtmCancelHint.setEnabled(false);
    hintWindow->hide();
}

void TDeskQuoteForm::drawAnonymity(int col, int row)
{
    const QuoteGridModel &m = engine_->model();
    QPainter *canvas = DataGrid->Canvas();
    // Paints only on data rows that are keyed, in columns whose role is Anonymity.
    if (!canvas || !m.isDataRow(row) || col < 0 || col >= profile_->columnCount() ||
        profile_->roleOf(col) != QuoteRole::Anonymity || !m.keyed(row))
        return;
    // The named picture is used when the column's side shows 'N', and the anonymous one otherwise.
    const QPixmap &pm = anonymities_[m.side(row, profile_->sideOf(col)).shown == 'N' ? 1 : 0];
    const TRect r = DataGrid->CellRect(col, row);
    // Centred in the cell and nudged one pixel down. For a cell 40 wide, x = Left + (40 - 21) / 2
    // = Left + 9.
    const int x = r.Left + (r.Right - r.Left - pm.width()) / 2;
    const int y = r.Top + (r.Bottom - r.Top - pm.height()) / 2 + 1;
    canvas->drawPixmap(x, y, pm);
}

void TDeskQuoteForm::keyDown(int &key, unsigned shift)
{
    if (!engine_->inputEnabled()) {
        // Zeroing the key tells the grid it was consumed, so no key acts while input is disabled.
        key = 0;
        return;
    }
    const unsigned mods = shift & (ssShift | ssAlt | ssCtrl);
    const VirtualKey vk = VirtualKeyOf(key);
    if (vk == VK_DELETE) {
        // Shift+Delete presses delete-all and a plain Delete presses delete. Delete with Ctrl or
        // Alt is swallowed without any action.
        if (mods == ssShift)
            pressButton(sbDeleteAll);
        else if (mods == 0)
            pressButton(sbDelete);
        key = 0;
        return;
    }
    if (vk == VK_F1) {
        pressButton(sbAdjustHeight);
        key = 0;
        return;
    }
    if (vk == VK_DOWN) {
        const int col = DataGrid->Col();
        // A column out of range counts as Rate, which has no list to toggle.
        const QuoteRole role =
            col >= 0 && col < profile_->columnCount() ? profile_->roleOf(col) : QuoteRole::Rate;
        if (DataGrid->Editing()) {
            // In an open editor, Down drops or raises the list in Key and Party columns and is
            // swallowed in every other column, so the cursor never leaves the editor.
            if (role == QuoteRole::Key || role == QuoteRole::Party)
                DataGrid->ToggleEditorList();
            key = 0;
        } else if (DataGrid->Row() == DataGrid->RowCount() - 1) {
            // Down on the last row outside the editor adds a row instead of doing nothing.
            engine_->entry().appendRow();
            key = 0;
        }
    }
}

bool TDeskQuoteForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && DataGrid &&
        watched == DataGrid->viewport()) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        // The grid's MouseCoord gives the cell under the double-click; its Y is the row that
        // OnDblClick checks.
        dblClickRow_ = DataGrid->MouseCoord(at.x(), at.y()).Y;
    }
    // Delete, Shift+Delete and F1 are the buttons' keys also while the cell's
    // editor is open: the editor would take Delete as its own and empty its
    // text, and the quote would look withdrawn while it is still live.
    if (event->type() == QEvent::KeyPress && DataGrid && watched == DataGrid->InplaceEditor()) {
        auto *k = static_cast<QKeyEvent *>(event);
        const VirtualKey vk = VirtualKeyOf(k->key());
        if (vk == VK_DELETE || vk == VK_F1) {
            int key = k->key();
            guarded("DataGridKeyDown",
                    [&] { keyDown(key, TMyCustomGrid::ShiftFromQt(k->modifiers())); });
            // The event is consumed only when keyDown zeroed the key; otherwise the editor handles
            // it as usual.
            if (key == 0)
                return true;
        }
    }
    return TDeskForm::eventFilter(watched, event);
}

void TDeskQuoteForm::keyPress(QChar &key)
{
    if (!engine_->inputEnabled()) {
        key = QChar();
        return;
    }
    const ushort k = key.unicode();
    // Control characters are dropped, except Backspace and Return.
    if (k < 32 && k != kCharBack && k != kCharReturn) {
        key = QChar();
        return;
    }
    const int col = DataGrid->Col(), row = DataGrid->Row();
    if (col < 0 || col >= profile_->columnCount())
        return;
    const QuoteRole role = profile_->roleOf(col);
    // Stops an exponent from being typed into a rate or a quantity.
    if ((role == QuoteRole::Rate || role == QuoteRole::Quantity) && (k == 'E' || k == 'e')) {
        key = QChar();
        return;
    }
    if (role == QuoteRole::Anonymity) {
        if (k == kCharReturn) {
            // Return in an anonymity cell moves to the rate column of the same side. Space toggles
            // anonymity, and any other character is passed on unchanged.
            engine_->moveTo(profile_->sides[size_t(profile_->sideOf(col))].rateColumn, row);
            key = QChar();
        } else if (k == ' ') {
            engine_->entry().toggleAnonymity(col, row, false);
            key = QChar();
        }
        return;
    }
    if ((role == QuoteRole::Key || role == QuoteRole::Party) && k != kCharReturn &&
        k != kCharBack) {
        // The typed character opens the editor; its list drops down after it.
        QTimer::singleShot(0, DataGrid, [grid = DataGrid] {
            if (grid->Editing() && !grid->EditorListVisible())
                grid->ToggleEditorList();
        });
    }
}

void TDeskQuoteForm::pressButton(QToolButton *button)
{
    if (!pnlFunction->isEnabled() || !button->isEnabled())
        return;
    // With the panel hidden there is nothing to show pressed, so the click happens at once.
    if (!pnlFunction->isVisible()) {
        button->click();
        return;
    }
    // Shown pressed for a moment, clicked on the release.
    button->setDown(true);
    pressed_ = button;
    rxtmButton.setEnabled(false);
    // Restarting the timer gives the full 30 ms before rxtmButtonTimer releases and clicks the
    // button.
    rxtmButton.setEnabled(true);
}

void TDeskQuoteForm::rxtmButtonTimer()
{
    rxtmButton.setEnabled(false);
    if (QToolButton *b = pressed_) {
        // pressed_ is cleared before the click, so a click handler that presses again starts a
        // fresh press.
        pressed_ = nullptr;
        b->setDown(false);
        b->click();
    }
}

void TDeskQuoteForm::sbDeleteClick()
{
    // The engine is told the current cell first, so the delete acts on the row under the cursor.
    engine_->cellSelected(DataGrid->Col(), DataGrid->Row());
    engine_->entry().deleteClick();
}

void TDeskQuoteForm::sbDeleteAllClick()
{
    engine_->entry().deleteAllClick();
}

void TDeskQuoteForm::sbAdjustHeightClick()
{
    engine_->entry().adjustHeight();
    int h = 0;
    for (int r = 0; r < DataGrid->RowCount(); ++r)
        h += DataGrid->RowHeights(r) + DataGrid->GridLineWidth();
    // Every row's height plus one grid line each, plus 4, the index bar, the shown panel and any
    // horizontal bar. Five rows of 16 with 1-pixel lines give 85 + 4 = 89 before the bars.
    h += 4 + indexBarHeight() + (pnlFunction->isVisible() ? pnlFunction->height() : 0) +
         horizontalBarHeight();
    QWidget *f = frame();
    // The frame's caption and borders (its height minus the form's) are added back, so the form's
    // content gets exactly h.
    const int chrome = f->height() - height();
    f->resize(f->width(), h + chrome);
}

void TDeskQuoteForm::PopupMenuItemClick(QAction *item)
{
    const int col = item->data().toInt();
    engine_->setColumnShown(col, item->isChecked());
}

void TDeskQuoteForm::miButtonsClick()
{
    const bool show = miButtons->isChecked();
    // The panel's height is read before the engine hides it. The frame then grows or shrinks by
    // that much, so the grid keeps its height.
    const int dh = pnlFunction->height();
    engine_->setFunctionPanel(show);
    QWidget *f = frame();
    f->resize(f->width(), f->height() + (show ? dh : -dh));
}

void TDeskQuoteForm::refresh()
{
    // Guards against re-entry through the engine's changed hook while the grid is being rewritten;
    // OnSelectCell reads the same flag.
    if (refreshing_)
        return;
    refreshing_ = true;
    const QuoteGridModel &m = engine_->model();
    const QuoteProfile &p = *profile_;
    if (DataGrid->RowCount() != m.rowCount())
        DataGrid->SetRowCount(m.rowCount());
    const bool editing = DataGrid->Editing();
    for (int r = m.firstRow(); r < m.rowCount(); ++r)
        for (int c = 0; c < p.columnCount(); ++c) {
            const QuoteCell &cell = m.row(r).cells[size_t(c)];
            // The cell under an open editor keeps its grid text, so a refresh never overwrites
            // what is being typed. Other cells are set only where the text differs.
            const bool underEditor = editing && c == DataGrid->Col() && r == DataGrid->Row();
            if (!underEditor && DataGrid->Cells(c, r) != cell.text)
                DataGrid->SetCells(c, r, cell.text);
            if (cell.italic || cell.strike) {
                TMyFont &f = DataGrid->FontCell(c, r);
                // Italic and strike-out cells get a per-cell font in the column's colour; every
                // other cell goes back to the grid's font.
                f.SetColor(TColor(p.columns[size_t(c)].colour));
                f.SetStyleBit(fsItalic, cell.italic);
                f.SetStyleBit(fsStrikeOut, cell.strike);
            } else {
                DataGrid->ResetFontCell(c, r);
            }
            if (DataGrid->HintCell(c, r) != cell.hint)
                DataGrid->SetHintCell(c, r, cell.hint);
        }
    for (int c = 0; c < p.columnCount(); ++c) {
        // A width of -1 hides a column. fitFormToGrid counts only columns wider than 0.
        const int width = engine_->columnShown(c) ? p.columns[size_t(c)].width : -1;
        if (DataGrid->ColWidths(c) != width)
            DataGrid->SetColWidths(c, width);
        if (QAction *a = visibilityItems[size_t(c)])
            a->setChecked(engine_->columnShown(c));
    }
    for (size_t g = 0; g < groupButtons.size(); ++g) {
        const ColumnGroupButton &b = engine_->groupButton(int(g));
        TWidget *w = groupButtons[g];
        w->setTag(b.Tag);
        if (w->Down() != b.Down)
            w->setDown(b.Down);
        w->setHint(QString::fromUtf8(b.hint.c_str()));
        w->setEnabled(engine_->inputEnabled());
    }
    pnlFunction->setVisible(engine_->functionPanel());
    miButtons->setChecked(engine_->functionPanel());
    const bool on = engine_->inputEnabled();
    // Work is done only when input is switched on or off: the buttons, grid editing and the
    // frame's Close menu entries follow the new state.
    if (on != inputShown_) {
        inputShown_ = on;
        pnlFunction->setEnabled(on);
        for (QToolButton *b : {sbDelete, sbDeleteAll, sbAdjustHeight})
            b->setEnabled(on);
        DataGrid->SetOptions(on ? DataGrid->Options() | goEditing
                                : DataGrid->Options() & ~TGridOptions(goEditing));
        if (auto *sub = qobject_cast<QMdiSubWindow *>(frame()))
            if (QMenu *menu = sub->systemMenu())
                for (QAction *a : menu->actions())
                    if (a->shortcut() == QKeySequence::Close || a->text().contains("Close") ||
                        a->text().contains(QString::fromUtf8("關閉")))
                        a->setEnabled(on);
    }
    const std::string &caption = engine_->captionText();
    // The engine's caption is Big5. When it is empty, the tooltip, which showEvent fills with the
    // caption, is shown instead.
    setCaption(caption.empty() ? toolTip() : fromBig5(caption));
    fitFormToGrid();
    DataGrid->InvalidateGrid();
    refreshing_ = false;
}

void TDeskQuoteForm::showEvent(QShowEvent *event)
{
    TDeskForm::showEvent(event);
    guarded("FormShow", [this] {
        // FormShow: the caption is kept in the Hint, unless the main window
        // gave the Hint already.
        if (toolTip().isEmpty())
            setToolTip(Caption());
        fitFormToGrid();
        // Centred only on the first show, and only when the placement restored nothing.
        if (!shownOnce_ && !rxfpNewQuote->RestoredAtShow())
            centreInArea();
        shownOnce_ = true;
    });
}

void TDeskQuoteForm::centreInArea()
{
    // Without a stored placement the window opens in the middle of the
    // main window's client area, the MDI child's desktop.
    QWidget *f = frame();
    // When the form is its own frame there is no area to centre in.
    const QWidget *area = f != this ? f->parentWidget() : nullptr;
    if (!area)
        return;
    f->move((area->width() - f->width()) / 2, (area->height() - f->height()) / 2);
}

int TDeskQuoteForm::horizontalBarHeight() const
{
    const QScrollBar *bar = DataGrid->horizontalScrollBar();
    // The horizontal bar's height counts only while its policy is always-on; otherwise it is 0.
    return DataGrid->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ? bar->sizeHint().height()
                                                                          : 0;
}

void TDeskQuoteForm::fitFormToGrid()
{
    int w = 0;
    int shown = 0;
    for (int c = 0; c < DataGrid->ColCount(); ++c)
        if (DataGrid->ColWidths(c) > 0) {
            w += DataGrid->ColWidths(c);
            ++shown;
        }
    // Shown columns plus one grid line each, plus 4. Three columns of 60, 80 and 50 with 1-pixel
    // lines give 190 + 3 + 4 = 197.
    w += DataGrid->GridLineWidth() * shown + 4;
    int rowsHeight = 0;
    for (int r = 0; r < DataGrid->RowCount(); ++r)
        rowsHeight += DataGrid->RowHeights(r) + DataGrid->GridLineWidth();
    // Room is added for the vertical bar when the rows are taller than the viewport, which only
    // has a height once it is laid out.
    if (rowsHeight > DataGrid->viewport()->height() && DataGrid->viewport()->height() > 0)
        w += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Never wider than the main window's area: the grid scrolls sideways
    // then, and only then (a bar shown while the window is still being
    // widened would take a row's room).
    const int most = room().width();
    const TScrollStyle bars = w > most ? ssBoth : ssVertical;
    if (DataGrid->ScrollBars() != bars)
        DataGrid->SetScrollBars(bars);
    w = std::min(w, most);
    setMinimumWidth(w);
    // Equal minimum and maximum widths fix the width, so the user cannot resize it sideways.
    setMaximumWidth(w);
    // Never lower than the titles and one data row (and the scroll bar
    // under them).
    int rows = 0;
    for (int r = 0; r <= profile_->fixedRows && r < DataGrid->RowCount(); ++r)
        rows += DataGrid->RowHeights(r) + DataGrid->GridLineWidth();
    setMinimumHeight(indexBarHeight() + (pnlFunction->isVisible() ? pnlFunction->height() : 0) +
                     rows + horizontalBarHeight() + 6);
    // The frame's own border from its contents, not from the form's width,
    // which its old width limits may still hold.
    if (QWidget *f = frame(); f != this)
        f->resize(w + (f->width() - f->contentsRect().width()), f->height());
    // The form grew while its frame still clipped it, so the panels' repaint
    // was cut to the old width: they are painted again at their new one.
    for (QWidget *panel : {UP_Panel, pnlFunction}) {
        if (!panel)
            continue;
        panel->update();
        for (QWidget *w : panel->findChildren<QWidget *>())
            w->update();
    }
}

void TDeskQuoteForm::WMQuoteCommand(int command, std::intptr_t lParam)
{
    // Undoes the packing done by the post hook: a is the high 16 bits and b the low 16.
    const int a = int((lParam >> 16) & 0xFFFF);
    const int b = int(lParam & 0xFFFF);
    switch (command) {
    case qcEditCell:
        // Lets the coming GotoCell through the entry's selection check, then opens the editor with
        // its text selected, so typing replaces the value.
        engine_->entry().setAllowNextSelect();
        DataGrid->GotoCell(a, b);
        engine_->cellSelected(a, b);
        DataGrid->StartEdit();
        if (TRxInplaceEdit *ed = DataGrid->RxEditor())
            ed->selectAll();
        break;
    case qcCloseEditor:
        DataGrid->EndEdit(true);
        engine_->EndModification();
        break;
    case qcWiden: {
        QWidget *f = frame();
        // Widened by the amount passed plus the profile's extra.
        f->resize(f->width() + a + profile_->widenExtra, f->height());
        break;
    }
    case qcRemoveUnkeyed:
        engine_->entry().removeUnkeyedFrom(a);
        break;
    case qcSelectCell:
        engine_->moveTo(a, b);
        break;
    case qcRestoreSide:
        // The engine's RestoreSide takes b first and a second.
        engine_->RestoreSide(b, a);
        break;
    case qcWindowState:
        // 0 restores the window; DeskFormClose posts that value. Any other value minimizes it.
        setWindowState(a == 0 ? State::Normal : State::Minimized);
        break;
    default:
        break;
    }
}

std::intptr_t TDeskQuoteForm::handleMessage(const WindowMessage &m)
{
    // Every WM_USER on this form is a quote command and answers 0; all other messages go to the
    // base class.
    if (m.msg == WM_USER) {
        guarded("WMQuoteCommand", [&] { WMQuoteCommand(int(m.wParam), m.lParam); });
        return 0;
    }
    return TDeskForm::handleMessage(m);
}

HoldsUnsavedWork::Work TDeskQuoteForm::UnsavedWork()
{
    Work work;
    guarded("UnsavedWork", [&] {
        const TRxInplaceEdit *ed = DataGrid->RxEditor();
        // Work is reported only while an editor is open on a row of at least 1 and in a valid
        // column; otherwise the Work stays default.
        if (!DataGrid->Editing() || !ed || ed->EditorRow < 1 || ed->EditorCol < 0 ||
            ed->EditorCol >= profile_->columnCount())
            return;
        const int col = ed->EditorCol, row = ed->EditorRow;
        const QString typed = ed->text().trimmed();
        const QString held = fromBig5(engine_->model().text(col, row)).trimmed();
        bool typedNumber = false, heldNumber = false;
        const double t = typed.toDouble(&typedNumber), h = held.toDouble(&heldNumber);
        // A side's cell holds a value: "1.66" typed over "1.6600" changes nothing.
        const bool same =
            typed == held || (profile_->sideOf(col) >= 0 && typedNumber && heldNumber && t == h);
        // While the rate of a pair is still to follow, the edit counts as unsaved even when its
        // text matches the stored one.
        const bool pairOpen = engine_->entry().editStep() == QuoteEntry::EditStep::RateToFollow;
        if (!pairOpen && same)
            return;
        QStringList what;
        for (int k : profile_->keyColumns())
            what << fromBig5(engine_->model().text(k, row)).trimmed();
        // The description is each key column's text followed by "title=typed", joined by spaces.
        what << QString::fromUtf8(profile_->columns[size_t(col)].title).simplified() + '=' + typed;
        work = {QString::fromUtf8("報價尚未送出！"),
                what.join(' '),
                {pairOpen ? WorkKind::QuoteRateToFollow : WorkKind::QuoteCell}};
    });
    return work;
}

void TDeskQuoteForm::FormActivated(bool active)
{
    if (active)
        return;
    // Losing activation hides the hint and ends any open edit, so no editor stays open in an
    // inactive window.
    hintWindow->hide();
    if (DataGrid->Editing())
        DataGrid->EndEdit(true);
}

void TDeskQuoteForm::DeskFormClose(CloseAction &action)
{
    // The main window is exiting when its modal result is mrAbort.
    const bool mainExiting = Form::mainForm() && Form::mainForm()->ModalResult() == mrAbort;
    switch (engine_->closeRequest(WindowState() == State::Minimized, mainExiting)) {
    case QuoteWindowEngine::CloseDecision::Normalize:
        // Restoring is posted, not done, so it happens after this close handling returns; action
        // None keeps the window open.
        PostMessage(Handle(), WM_USER, qcWindowState, 0);
        action = CloseAction::None;
        break;
    case QuoteWindowEngine::CloseDecision::Minimize:
        action = CloseAction::Minimize;
        break;
    case QuoteWindowEngine::CloseDecision::Close:
        action = CloseAction::Free;
        // Rows are saved before the form is freed. saved_ then stops the destructor from saving a
        // second time.
        saveRows();
        break;
    }
}

void TDeskQuoteForm::StopTimers()
{
    rxtmButton.setEnabled(false);
    rxtmCancelHint.setEnabled(false);
    // Stops the engine's reply wait and waiting timer along with the form's two timers.
    engine_->requests().replyWait().stop();
    engine_->requests().waitingTimer().setEnabled(false);
}

void TDeskQuoteForm::saveRows()
{
    if (saved_)
        return;
    saved_ = true;
    StoreRows();
}

void TDeskQuoteForm::StoreRows()
{
    guarded("StoreRows", [this] {
        QuoteStoredRows(*engine_).SaveLastQuotation(QuoteStoredRows::groupIni(),
                                                    profile_->lastQuotationWrite);
    });
}

void TDeskQuoteForm::PrepareClose()
{
    setWindowState(State::Normal);
    engine_->PrepareClose();
}

void TDeskQuoteForm::SaveLayoutToIni(const std::string &file, const std::string &section)
{
    // Placement is switched to the given ini file and section for a single save, and the rows are
    // written to the same place. Registry use and the default section are then restored for later
    // saves.
    rxfpNewQuote->UseRegistry = false;
    rxfpNewQuote->IniFileName = file;
    rxfpNewQuote->IniSection = QString::fromStdString(section);
    rxfpNewQuote->SaveFormPlacement();
    QuoteStoredRows(*engine_).SaveLastQuotation(file, section);
    rxfpNewQuote->IniSection = QString::fromLatin1(kPlacementSection);
    rxfpNewQuote->UseRegistry = true;
}

} // namespace korz
