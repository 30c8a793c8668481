/*
 * Builds a market board window and hands its input to a MarketBoardEngine, which holds the board's
 * data. The constructor builds the top panel, the board grid with its column menu, and the hidden
 * detail panel first, because the hooks it passes to the engine refer to those widgets. Button,
 * menu and grid handlers pass the current row or column, or a group or item index, to the engine.
 * Through the changed hook, the engine asks for refresh, which copies its state back into the
 * widgets. fitWindow and widenForNewRow size the window from the grid's content, and arrangeTop
 * wraps the top panel's controls into one or two rows for a given width.
 */
#include "desks/common/TDeskMarketForm.h"

#include "components/controls/ColorButton.h"
#include "components/controls/Widget.h"
#include "components/grid/Colors.h"
#include "components/rosegrid/TRCGrid.h"
#include "components/sortgrid/TSortGrid.h"
#include "platform/Big5Text.h"
#include "platform/FileDialog.h"
#include "platform/Guarded.h"
#include "platform/Spreadsheet.h"
#include "platform/VirtualKeys.h"

#include <QAction>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace korz
{
namespace
{
// The frame spec handed to TDeskForm: the window's tag, with close notices of the OwnTag kind.
FrameSpec marketSpec(int tag)
{
    FrameSpec s;
    s.tag = tag;
    s.notices.close = FrameNotices::Close::OwnTag;
    return s;
}

// gridContent uses these heights to measure the grid, so they must stay equal to the ones
// buildBoard sets on rows 1 and up.
constexpr int kBoardTitleHeight = 36;
constexpr int kBoardRowHeight = 20;

// 'L' gives left and 'C' gives centre; any other letter gives right. buildBoard calls this only
// for a nonzero letter.
TAlignment alignmentOf(char a)
{
    return a == 'L' ? taLeftJustify : a == 'C' ? taCenter : taRightJustify;
}

// Every top-panel button is made here with the same colours, and refresh enables or disables them
// together through buttons().
TColorButton *colourButton(const char *caption, QWidget *parent)
{
    auto *b = new TColorButton(QString::fromUtf8(caption), parent);
    b->setBackColor(TColor(6365990));
    b->setForeColor(clYellow);
    b->setHoverColor(TColor(4194432));
    return b;
}

// A caption, its value and, for a volume shown in 億元, the unit behind it.
QLabel *valueLabel(QGridLayout *grid, int row, int col, const char *caption, QWidget *parent,
                   bool unit = false)
{
    grid->addWidget(new QLabel(QString::fromUtf8(caption), parent), row, col);
    auto *l = new QLabel(QStringLiteral("-"), parent);
    l->setMinimumWidth(50);
    grid->addWidget(l, row, col + 1);
    if (unit)
        grid->addWidget(new QLabel(QString::fromUtf8("億元"), parent), row, col + 2);
    return l;
}

// The favourite marker: a small gold star, 21 x 13.
const QPixmap &favouriteIcon()
{
    // The pixmap is built once, on the first call, into a transparent pixmap so that the cell's
    // own background shows around the star.
    static const QPixmap icon = [] {
        QPixmap p(21, 13);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(160, 110, 0));
        painter.setBrush(QColor(255, 200, 0));
        const QPointF star[] = {{10.5, 0.5},  {13, 4.5}, {17.5, 5}, {14, 8},  {15, 12.5},
                                {10.5, 10.3}, {6, 12.5}, {7, 8},    {3.5, 5}, {8, 4.5}};
        painter.drawPolygon(star, 10);
        return p;
    }();
    return icon;
}
} // namespace

// The widgets are built before the engine exists because the hooks capture them. refresh returns
// early while engine_ is null, and the refresh at the end draws the first state.
TDeskMarketForm::TDeskMarketForm(const MarketBoardProfile &profile, int tag, QWidget *parent)
    : TDeskForm(marketSpec(tag), Style::MDIChild, parent), profile_(profile)
{
    setCaption(QString::fromUtf8(profile_.look.formCaption));
    buildTop();
    buildBoard();
    buildDetail();

    // pnlAll and pnlDetail both take stretch 1, but refresh keeps only one of them visible at a
    // time.
    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);
    all->addWidget(pnlTop);
    all->addWidget(pnlAll, 1);
    all->addWidget(pnlDetail, 1);

    // The caption-bar button of each group that has one.
    groupWidgets.assign(profile_.groups.size(), nullptr);
    // groupWidgets keeps one slot per group so that its index is the group's. A group without a
    // glyph leaves nullptr, which wdgclick and refresh skip.
    for (size_t g = 0; g < profile_.groups.size(); ++g) {
        const MarketColumnGroup &group = profile_.groups[g];
        if (!group.glyph)
            continue;
        auto *w = new TWidget(this);
        // With textGlyphs, the glyph is a letter in the form's own font made bold; otherwise it is
        // drawn in the symbol font.
        if (profile_.look.textGlyphs) {
            QFont letters = font();
            letters.setBold(true);
            w->setFont(letters);
        } else {
            w->setFont(QFont(QStringLiteral("Wingdings 2")));
        }
        w->setGlyph(QLatin1Char(group.glyph));
        w->setFontColor(TColor(group.glyphColour));
        w->setShowHint(true);
        w->OnClick = [this](TWidget *sender) { guarded("wdgclick", [&] { wdgclick(sender); }); };
        groupWidgets[g] = w;
    }

    MarketBoardEngine::Hooks hooks;
    // These callbacks are the engine's only way back into the window: changed redraws it, the fit
    // hooks resize it, and saveGrid writes whichever grid is asked for.
    hooks.changed = [this] { refresh(); };
    hooks.fitWindow = [this](bool) { fitWindow(); };
    hooks.fitWidth = [this] { widenForNewRow(); };
    hooks.saveGrid = [this](const std::string &path, bool detail) {
        const QString name = QFile::decodeName(path.c_str());
        return detail ? DetailGrid->SaveToCSV(name) : AllGrid->SaveToCSV(name);
    };
    // The opener may report a failure after this window is gone; the QPointer is checked at that
    // moment, so the failed callback runs only while the window exists.
    hooks.openSpreadsheet = [self = QPointer<TDeskMarketForm>(this)](
                                const std::string &path, std::function<void(int)> failed) {
        // An opener's failure reaches the window only while it is open.
        return OpenInSpreadsheet(path, [self, failed = std::move(failed)](int status) {
            if (self)
                failed(status);
        });
    };
    // fileInUse and gridShown let the engine ask about the file and the board's visibility without
    // touching the widgets itself.
    hooks.fileInUse = [](const std::string &path) { return IsFileInUse(path); };
    hooks.gridShown = [this] { return AllGrid->isVisible(); };
    // The engine is created only after the hooks are complete and AllGrid and DetailGrid exist.
    engine_ = std::make_unique<MarketBoardEngine>(deskFrame(), profile_, hooks);

    // The window starts at the profile's width and 300 pixels high until a fit resizes it.
    resize(profile_.look.width, 300);
    // FormCreate runs only when InitForm succeeds, but the refresh after it runs either way.
    if (InitForm())
        guarded("FormCreate", [this] { engine_->FormCreate(); });
    refresh();
}

// The engine's FormDestroy runs in the body, while engine_ and the widgets still exist, before the
// members are destroyed.
TDeskMarketForm::~TDeskMarketForm()
{
    guarded("FormDestroy", [this] { engine_->FormDestroy(); });
}

void TDeskMarketForm::buildTop()
{
    const MarketBoardLook &look = profile_.look;
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(look.topHeight);
    pnlTop->setAutoFillBackground(true);
    QPalette pal = pnlTop->palette();
    pal.setColor(QPalette::Window, ColorToQColor(TColor(look.topColour)));
    pnlTop->setPalette(pal);
    auto *rows = new QVBoxLayout(pnlTop);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(2);
    topRows_ = rows;
    // The controls in their order; arrangeTop lays them out.
    const auto add = [this](QWidget *w) { topItems_.push_back(w); };
    // An empty search label means no search controls are made. lblSearch, edtSearch and btnSearch
    // then stay unset, and refresh, btnSearchClick and the wiring below all check them before use.
    if (*look.searchLabel) {
        lblSearch = new QLabel(QString::fromUtf8(look.searchLabel), pnlTop);
        edtSearch = new QLineEdit(pnlTop);
        edtSearch->setObjectName(QStringLiteral("edtSearch"));
        edtSearch->setFixedWidth(80);
        // The filter lets Return in the box run a search (see eventFilter).
        edtSearch->installEventFilter(this);
        btnSearch = colourButton("搜尋", pnlTop);
        for (QWidget *w : std::initializer_list<QWidget *>{lblSearch, edtSearch, btnSearch})
            add(w);
    }
    // Without a button of its own, "總覽" is the whole-board button itself.
    btnAll = colourButton(look.hiddenAllButton ? "全部" : "總覽", pnlTop);
    add(btnAll);
    if (look.hiddenAllButton) {
        btnAll->setVisible(false);
        btnPAll = colourButton("總覽", pnlTop);
        add(btnPAll);
    }
    btnCustom = colourButton("自選", pnlTop);
    RxLabel2 = new QLabel(QString::fromUtf8("  成交單位︰億元  "), pnlTop);
    QFont bold = RxLabel2->font();
    bold.setBold(true);
    RxLabel2->setFont(bold);
    RadioGroup1 = new QGroupBox(QString::fromUtf8("連結指標排序"), pnlTop);
    auto *radios = new QHBoxLayout(RadioGroup1);
    radios->setContentsMargins(4, 0, 4, 0);
    for (const char *item : {"交叉排序", "上下排序"}) {
        auto *r = new QRadioButton(QString::fromUtf8(item), RadioGroup1);
        radios->addWidget(r);
        radioItems.push_back(r);
    }
    // The first radio button, index 0, starts checked.
    radioItems[0]->setChecked(true);
    // The group is kept at least as wide as its buttons and title need, so the layout cannot cut
    // them.
    RadioGroup1->setMinimumWidth(RadioGroup1->sizeHint().width());
    btnSave = colourButton("存檔列印", pnlTop);
    for (QWidget *w : std::initializer_list<QWidget *>{btnCustom, RxLabel2, RadioGroup1, btnSave})
        add(w);
    // The unit stands in the caption, and a board without rate index has no index order.
    RxLabel2->setVisible(look.unitLabel);
    RadioGroup1->setVisible(profile_.rateIndex);
    // Detail buttons exist only for a profile with a detailCode: one per group, or, with
    // browseButton, only the first group's, which then becomes btnChange.
    if (!profile_.detailCode.empty())
        for (const MarketColumnGroup &g : profile_.groups) {
            detailButtons.push_back(colourButton(g.detail, pnlTop));
            add(detailButtons.back());
            if (profile_.browseButton)
                break;
        }
    if (profile_.browseButton && !detailButtons.empty())
        btnChange = detailButtons.front();
    // The first arrangement uses unlimited width, so every control goes into one row until
    // fitWindow arranges them for the real width.
    arrangeTop(QWIDGETSIZE_MAX);

    // Each button's handler runs inside guarded under the given name.
    const auto click = [this](TColorButton *b, const char *name, std::function<void()> f) {
        connect(b, &QPushButton::clicked, this, [name, f] { guarded(name, [&] { f(); }); });
    };
    click(btnAll, "btnAllClick", [this] { btnAllClick(); });
    if (btnPAll)
        click(btnPAll, "btnPAllClick", [this] { btnAllClick(); });
    click(btnCustom, "btnCustomClick", [this] { btnCustomClick(); });
    click(btnSave, "btnSaveClick", [this] { btnSaveClick(); });
    if (btnSearch)
        click(btnSearch, "btnSearchClick", [this] { btnSearchClick(); });
    // With btnChange, the detail buttons are not wired per group; btnChange is the only one of
    // them.
    if (btnChange)
        click(btnChange, "btnChangeClick", [this] { btnChangeClick(); });
    else
        for (int g = 0; g < int(detailButtons.size()); ++g)
            click(detailButtons[size_t(g)], "btnDetailClick", [this, g] { btnDetailClick(g); });
    // The radio button's position is passed on: 0 for the first button, 1 for the second.
    for (int i = 0; i < int(radioItems.size()); ++i)
        connect(radioItems[size_t(i)], &QRadioButton::clicked, this,
                [this, i] { guarded("RadioGroup1Click", [&] { RadioGroup1Click(i); }); });
}

void TDeskMarketForm::buildBoard()
{
    const int cols = int(profile_.columns.size());
    pnlAll = new QWidget(this);
    AllGrid = new TRCGrid(pnlAll);
    AllGrid->setObjectName(QStringLiteral("AllGrid"));
    AllGrid->SetColCount(cols);
    // The grid starts with the group row 0, the title row 1 and one body row; refresh later sets
    // the row count from the engine's rows.
    AllGrid->SetRowCount(3);
    AllGrid->SetFixedCols(0);
    AllGrid->SetFixedRows(2);
    AllGrid->SetDefaultRowHeight(kBoardRowHeight);
    AllGrid->SetRowHeights(0, profile_.look.groupRowHeight);
    AllGrid->SetRowHeights(1, kBoardTitleHeight);
    AllGrid->SetMouseAfterEdit(false);
    AllGrid->SetScrollBars(profile_.look.sidewaysBar ? ssBoth : ssVertical);
    // Rows are selected whole and can be resized, but cells cannot be edited or selected as a
    // range.
    AllGrid->SetOptions((AllGrid->Options() | goRowSelect | goRowSizing | goColSizing) &
                        ~goEditing & ~goRangeSelect);
    AllGrid->Font().SetHeight(-12);
    AllGrid->Font().SetColor(clBlue);
    AllGrid->SetFixedColor(TColor(15323903));
    // A negative colour here, and in the column colours below, keeps the grid's default.
    if (profile_.look.selectedColour >= 0)
        AllGrid->SetSelectedCellColor(TColor(profile_.look.selectedColour));
    for (int c = 0; c < cols; ++c) {
        const MarketBoardColumn &col = profile_.columns[size_t(c)];
        AllGrid->SetFixedAlignCol(c, taCenter);
        if (col.titleColour >= 0)
            AllGrid->SetColorCell(c, 1, TColor(col.titleColour));
        if (col.align)
            AllGrid->SetAlignCol(c, alignmentOf(col.align));
        if (col.colour >= 0)
            AllGrid->BrushCol(c).SetColor(TColor(col.colour));
    }
    // Row 0 shown: the fixed columns and each group under one title.
    if (profile_.look.groupRowHeight > 0) {
        // With row 0 shown, its cells over columns 0 to fixedColumns-1 become one cell, and each
        // group spans prices.size() columns from firstColumn; for example, a group at column 3
        // with 4 prices merges columns 3 to 6.
        AllGrid->MergeCells(0, profile_.fixedColumns - 1, 0);
        for (const MarketColumnGroup &g : profile_.groups)
            AllGrid->MergeCells(g.firstColumn, g.firstColumn + int(profile_.prices.size()) - 1, 0);
    }
    auto *allLayout = new QVBoxLayout(pnlAll);
    allLayout->setContentsMargins(0, 0, 0, 0);
    allLayout->addWidget(AllGrid);

    // The menu gets one checkable item for each non-fixed column, with a separator wherever the
    // group changes. Each item's data holds its column, and its position in visibilityItems is
    // what the engine receives.
    pmVisibility = new QMenu(this);
    int lastGroup = -1;
    for (int c = profile_.fixedColumns; c < cols; ++c) {
        const int group = profile_.groupOfColumn(c);
        if (lastGroup >= 0 && group != lastGroup)
            pmVisibility->addSeparator();
        lastGroup = group;
        QAction *a =
            pmVisibility->addAction(QString::fromUtf8(profile_.columns[size_t(c)].menuItem));
        a->setCheckable(true);
        a->setChecked(true);
        a->setData(c);
        visibilityItems.push_back(a);
        connect(a, &QAction::triggered, this,
                [this, a] { guarded("PopupMenuItemClick", [&] { PopupMenuItemClick(a); }); });
    }
    AllGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(AllGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmVisibility->popup(AllGrid->mapToGlobal(p)); });

    // A row-selecting grid keeps its current column at the left: the column
    // of a double click is the one under the mouse.
    AllGrid->OnMouseDown = [this](TMyCustomGrid *, TMouseButton, TShiftState, int x, int y) {
        int row = -1;
        AllGrid->MouseToCell(x, y, clickedCol_, row);
    };
    AllGrid->OnDblClick = [this](TMyCustomGrid *) {
        guarded("AllGridDblClick", [this] { AllGridDblClick(); });
    };
    // The star is drawn only in column 0 of a data row that the engine marks as a favourite. It
    // moves by one pixel when that row is current and the grid has focus.
    AllGrid->OnDrawCell = [this](TMyCustomGrid *, int col, int row, const TRect &rect,
                                 TGridDrawState) {
        if (col != 0 || row < MarketBoardEngine::kFirstDataRow || !AllGrid->Canvas() ||
            !engine_->favouriteMarked(row))
            return;
        const int shift = (row == AllGrid->Row() && AllGrid->hasFocus()) ? 1 : 0;
        AllGrid->Canvas()->drawPixmap(rect.Left + shift, rect.Top + shift, favouriteIcon());
    };
}

void TDeskMarketForm::buildDetail()
{
    pnlDetail = new QWidget(this);
    pnlDetail->setObjectName(QStringLiteral("pnlDetail"));
    auto *dTop = new QWidget(pnlDetail);
    pnlDTop = dTop;
    dTop->setObjectName(QStringLiteral("pnlDTop"));
    dTop->setAutoFillBackground(true);
    QPalette grey = dTop->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    dTop->setPalette(grey);
    panBond = new QLabel(QString::fromUtf8("債券"), dTop);
    QFont bold = panBond->font();
    bold.setBold(true);
    panBond->setFont(bold);
    panBond->setStyleSheet(QStringLiteral("color: white"));
    // volumeUnits adds the unit label after the three volume values only.
    const bool units = profile_.look.volumeUnits;
    auto *today = new QGroupBox(QString::fromUtf8("今日成交資訊"), dTop);
    auto *todayGrid = new QGridLayout(today);
    labLastVol = valueLabel(todayGrid, 0, 0, "最近成交：", today, units);
    labSumVol = valueLabel(todayGrid, 1, 0, "累計成交：", today, units);
    auto *before = new QGroupBox(QString::fromUtf8("前日成交資訊"), dTop);
    auto *beforeGrid = new QGridLayout(before);
    labHigh = valueLabel(beforeGrid, 0, 0, "最高：", before);
    labLow = valueLabel(beforeGrid, 1, 0, "最低：", before);
    labAvg = valueLabel(beforeGrid, 0, 3, "平均：", before);
    labPreVol = valueLabel(beforeGrid, 1, 3, "成交面額：", before, units);
    labOpen = valueLabel(beforeGrid, 0, 6, "開盤：", before);
    labClose = valueLabel(beforeGrid, 1, 6, "收盤：", before);
    auto *dTopLayout = new QVBoxLayout(dTop);
    dTopLayout->setContentsMargins(4, 2, 4, 2);
    dTopLayout->addWidget(panBond);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(today);
    boxes->addWidget(before);
    dTopLayout->addLayout(boxes);
    DetailGrid = new TSortGrid(pnlDetail);
    DetailGrid->setObjectName(QStringLiteral("DetailGrid"));
    DetailGrid->SortOptions.CanSort = false;
    // The deal grid has five columns and a title row 0. showDetailDeals sets the row count from
    // the deals.
    DetailGrid->SetColCount(5);
    DetailGrid->SetRowCount(2);
    DetailGrid->SetFixedCols(0);
    DetailGrid->SetFixedRows(1);
    DetailGrid->SetOptions((DetailGrid->Options() | goRowSelect | goRowSizing | goColSizing) &
                           ~goEditing);
    // The font name goes through toBig5, and the titles through big5.
    DetailGrid->Font().SetName(toBig5(QString::fromUtf8("新細明體")));
    DetailGrid->Font().SetHeight(-15);
    for (int c = 0; c < 5; ++c) {
        // A column beyond the profile's list of widths keeps the grid's default width.
        const std::vector<int> &widths = profile_.look.detailWidths;
        if (c < int(widths.size()))
            DetailGrid->SetColWidths(c, widths[size_t(c)]);
        DetailGrid->SetCells(c, 0, big5(profile_.look.detailTitles.get()[size_t(c)].c_str()));
    }
    // Titles are centred and coloured. In the data rows, columns 0 to 2 are centred and columns 3
    // and 4 are right-aligned.
    DetailGrid->OnGetCellFormat = [](TMyCustomGrid *, int col, int row, TGridDrawState,
                                     TFormatOptions &f, bool &, bool &, bool &) {
        if (row == 0) {
            f.AlignmentHorz = taCenter;
            if (f.Font)
                f.Font->SetColor(TColor(32768));
        } else {
            f.AlignmentHorz = col <= 2 ? taCenter : taRightJustify;
        }
    };
    auto *detailLayout = new QVBoxLayout(pnlDetail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    detailLayout->addWidget(dTop);
    detailLayout->addWidget(DetailGrid, 1);
    // The detail panel starts hidden; refresh shows it in place of pnlAll when the engine says so.
    pnlDetail->setVisible(false);
}

// The window asks to be freed when it closes.
void TDeskMarketForm::DeskFormClose(CloseAction &action)
{
    action = CloseAction::Free;
}

// The engine saves its settings when the window closes.
void TDeskMarketForm::StoreAtClose()
{
    guarded("SaveMarketSettings", [this] { engine_->SaveMarketSettings(); });
}

// These are the buttons refresh enables or disables as one. btnChange is already among
// detailButtons, and the search controls are handled on their own.
std::vector<TColorButton *> TDeskMarketForm::buttons() const
{
    std::vector<TColorButton *> all{btnAll, btnCustom, btnSave};
    if (btnPAll)
        all.push_back(btnPAll);
    all.insert(all.end(), detailButtons.begin(), detailButtons.end());
    return all;
}

void TDeskMarketForm::btnChangeClick()
{
    // The engine works on the board's current row.
    engine_->btnChangeClick(AllGrid->Row());
}

void TDeskMarketForm::btnDetailClick(int group)
{
    engine_->btnDetailClick(group, AllGrid->Row());
}

void TDeskMarketForm::AllGridDblClick()
{
    // The column from the last mouse press is used; while it is negative, the grid's current
    // column is used instead.
    engine_->AllGridDblClick(clickedCol_ >= 0 ? clickedCol_ : AllGrid->Col(), AllGrid->Row());
}

void TDeskMarketForm::PopupMenuItemClick(QAction *item)
{
    // The engine gets the item's position in visibilityItems, not its column; an action not in the
    // list does nothing.
    for (size_t k = 0; k < visibilityItems.size(); ++k)
        if (visibilityItems[k] == item)
            engine_->PopupMenuItemClick(int(k));
}

void TDeskMarketForm::wdgclick(TWidget *sender)
{
    // The sender is matched to its group index, skipping groups without a widget. A sender that
    // matches no group calls nothing.
    KeepingRightEdge([&] {
        for (size_t g = 0; g < groupWidgets.size(); ++g)
            if (groupWidgets[g] && groupWidgets[g] == sender)
                engine_->wdgclick(int(g));
    });
}

void TDeskMarketForm::btnSaveClick()
{
    // A cancelled dialog passes an empty path; what the engine does with it is its own choice.
    const QString chosen = AskSaveFileName(this, QStringLiteral("csv (*.csv)"));
    engine_->Save(chosen.isEmpty() ? std::string() : QFile::encodeName(chosen).toStdString());
}

void TDeskMarketForm::btnSearchClick()
{
    if (!edtSearch)
        return;
    // The text is converted to Big5 for the engine. A negative row means nothing was found and the
    // grid stays where it is; a found row is shown at the key column.
    const int row = engine_->Search(toBig5(edtSearch->text()));
    if (row >= 0)
        AllGrid->GotoCell(profile_.keyColumn(), row);
}

bool TDeskMarketForm::eventFilter(QObject *watched, QEvent *e)
{
    // Return in the search box runs the search and is consumed; every other event goes to the base
    // filter.
    if (watched == edtSearch && e->type() == QEvent::KeyPress &&
        VirtualKeyOf(static_cast<QKeyEvent *>(e)->key()) == VK_RETURN) {
        guarded("edtSearchKeyPress", [this] { btnSearchClick(); });
        return true;
    }
    return TDeskForm::eventFilter(watched, e);
}

void TDeskMarketForm::showEvent(QShowEvent *e)
{
    TDeskForm::showEvent(e);
    // The move happens only on the first show, so a window the dealer has moved stays where it is
    // on later shows.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // The board opens at the top-left corner of the main window's client area.
    QWidget *f = frame();
    // The move happens only when the form sits inside a separate frame and the profile asks for
    // topLeft.
    if (profile_.look.topLeft && f && f != this)
        f->move(0, 0);
}

void TDeskMarketForm::refresh()
{
    // The changed hook can call refresh again while widgets are being set; refreshing_ drops that
    // nested call. A missing engine, during construction, also skips it.
    if (refreshing_ || !engine_)
        return;
    refreshing_ = true;
    const MarketBoardEngine &e = *engine_;
    for (TColorButton *b : buttons())
        b->setEnabled(e.buttonsEnabled());
    // The search finds rows of the board, never of the detail.
    const bool search = e.buttonsEnabled() && !e.detailShown();
    for (QWidget *w : std::initializer_list<QWidget *>{lblSearch, edtSearch, btnSearch})
        if (w)
            w->setEnabled(search);
    if (btnChange)
        btnChange->setText(QString::fromUtf8(e.changeCaption()));
    if (!e.caption().empty())
        setCaption(QString::fromStdString(e.caption()));
    pnlAll->setVisible(!e.detailShown());
    pnlDetail->setVisible(e.detailShown());

    const auto &rows = e.rows();
    const int keyColumn = profile_.keyColumn();
    // The engine's rows include the header rows, so cells are written from row 0, and only rows
    // from kFirstDataRow up get the favourite bold.
    AllGrid->SetRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[size_t(r)].size()); ++c) {
            AllGrid->SetCells(c, r, rows[size_t(r)][size_t(c)]);
            if (r >= MarketBoardEngine::kFirstDataRow && c == keyColumn)
                AllGrid->FontCell(c, r).SetStyleBit(fsBold, e.favouriteMarked(r));
        }
    // The group row's height is set again after the row count changes.
    AllGrid->SetRowHeights(0, profile_.look.groupRowHeight);
    for (int c = 0; c < int(profile_.columns.size()); ++c)
        AllGrid->SetColWidths(c, e.ColumnWidth(c));
    // Each menu check follows the engine's visibility for the column stored in the item's data.
    for (QAction *item : visibilityItems)
        item->setChecked(e.IsColumnVisible(item->data().toInt()));
    for (size_t g = 0; g < groupWidgets.size(); ++g)
        if (TWidget *w = groupWidgets[g]) {
            w->setTag(e.groupTag(int(g)));
            // A group button shows as pressed exactly when its tag is 1.
            w->setDown(e.groupTag(int(g)) == 1);
            w->setHint(QString::fromStdString(e.groupHint(int(g))));
        }

    const MarketBoardEngine::Detail &d = e.detail();
    panBond->setText(fromBig5(d.caption));
    const std::pair<QLabel *, const std::string *> labels[] = {
        {labLastVol, &d.lastVol}, {labSumVol, &d.sumVol}, {labHigh, &d.high}, {labLow, &d.low},
        {labAvg, &d.avg},         {labPreVol, &d.preVol}, {labOpen, &d.open}, {labClose, &d.close}};
    for (const auto &l : labels)
        l.first->setText(l.second->empty() ? QStringLiteral("-") : fromBig5(*l.second));
    // The deal grid is refilled only when the engine's load count differs from the one last shown,
    // so other refreshes leave its rows and scroll position alone.
    if (e.detailLoads() != shownDetailLoads_) {
        shownDetailLoads_ = e.detailLoads();
        showDetailDeals();
    }
    AllGrid->update();
    refreshing_ = false;
}

void TDeskMarketForm::showDetailDeals()
{
    const MarketBoardEngine::Detail &d = engine_->detail();
    // There are always at least two rows, the title and one body row: no deals gives one blank
    // body row, and 3 deals give rows 1 to 3.
    DetailGrid->SetRowCount(std::max(2, int(d.rows.size()) + 1));
    for (int r = 1; r < DetailGrid->RowCount(); ++r)
        for (int c = 0; c < 5; ++c)
            DetailGrid->SetCells(c, r,
                                 r - 1 < int(d.rows.size()) ? d.rows[size_t(r - 1)][size_t(c)]
                                                            : std::string());
    if (engine_->detailShown()) {
        // A deal grid squeezed under 100 pixels gets its room back.
        if (layout())
            layout()->activate();
        if (DetailGrid->height() < 100) {
            // The target height is the top panel and detail header plus 200 for the deals. A frame
            // changes by the same amount as the form: with the frame at 400, the form at 350 and h
            // at 300, the frame becomes 350.
            const int h = pnlTop->height() + pnlDTop->height() + 200;
            QWidget *f = frame();
            if (f && f != this)
                f->resize(f->width(), f->height() - height() + h);
            else
                resize(width(), h);
            if (layout())
                layout()->activate();
        }
    }
    // The latest deals in view.
    DetailGrid->ScrollToLastRow();
}

QSize TDeskMarketForm::gridContent(int rowCount) const
{
    const MarketBoardLook &look = profile_.look;
    const int line = AllGrid->GridLineWidth();
    // The cells' extents; the last column and row need no grid line after them.
    int columns = 0;
    for (int c = 0; c < AllGrid->ColCount(); ++c)
        if (engine_->ColumnWidth(c) > 0)
            columns += engine_->ColumnWidth(c) + line;
    int rows = 0;
    for (int r = 0; r < rowCount; ++r) {
        const int h =
            r == 0 ? look.groupRowHeight.get() : (r == 1 ? kBoardTitleHeight : kBoardRowHeight);
        // A row with a negative height adds nothing.
        if (h >= 0)
            rows += h + line;
    }
    const int border = 2 * AllGrid->frameWidth();
    return QSize(std::max(0, columns - line) + border, std::max(0, rows - line) + border);
}

bool TDeskMarketForm::sizedByArea() const
{
    // The detail has its own size, and a maximised or minimised window is the
    // area's.
    const QWidget *f = frame();
    // While this is true, fitWindow and widenForNewRow leave the size alone.
    return engine_->detailShown() ||
           (f && (f->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)));
}

void TDeskMarketForm::fitWindow()
{
    // A change of columns, view or panel fits the window to its grid again,
    // as on opening: every row and column in view, within the main window's
    // area; only what the area cannot hold scrolls.
    if (sizedByArea())
        return;
    QWidget *f = frame();
    const MarketBoardLook &look = profile_.look;
    const QSize grid = gridContent(engine_->rowCount());
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, AllGrid);
    const QSize most = room();
    // A positive firstHeightLimit lowers the height cap below the area's.
    const int tallest = look.firstHeightLimit > 0
                            ? std::min(most.height(), look.firstHeightLimit.get())
                            : most.height();
    // A bar of one direction takes room from the other: twice settles it.
    bool sideways = false;
    bool upright = false;
    int width = grid.width();
    int height = grid.height();
    // Each pass uses the previous pass's bars. For example, a board wider than the area gets a
    // sideways bar, whose height can push it past tallest, which brings the upright bar and widens
    // the next pass.
    for (int pass = 0; pass < 3; ++pass) {
        width = grid.width() + (upright ? bar : 0);
        sideways = look.sidewaysBar && width > most.width();
        // The window is as wide as the board: the top panel's controls make
        // room for it in a second row rather than widen it.
        arrangeTop(std::min(width, most.width()));
        height = pnlTop->minimumHeight() + grid.height() + (sideways ? bar : 0);
        upright = height > tallest;
    }
    // Never narrower than the top panel's controls (a row of them alone), nor
    // lower than the panel over the grid's least height (a board of one row),
    // nor larger than the area.
    height = std::max(height, pnlTop->minimumHeight() + AllGrid->minimumSizeHint().height());
    const QSize size(std::min(std::max(width, pnlTop->minimumSizeHint().width()), most.width()),
                     std::min(height, tallest));
    // An MDI child's frame follows the board, not only the form inside it.
    if (f && f != this) {
        const QMargins m = f->contentsMargins();
        // The frame grows by its own contents margins around the form's size.
        f->resize(size + QSize(m.left() + m.right(), m.top() + m.bottom()));
    }
    resize(size);
}

void TDeskMarketForm::widenForNewRow()
{
    // A row a broadcast adds keeps the window as the dealer sized it (the
    // rows in view stay there). Only when the rows no longer fit and the
    // upright scroll bar comes does the window widen, by what the bar takes
    // from the columns, so that none hides behind it.
    if (sizedByArea())
        return;
    // The window widens only when the current rows no longer fit but one row fewer did, that is,
    // when this row brought the upright bar.
    const int rows = engine_->rowCount();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, AllGrid);
    const int high = AllGrid->height() - (AllGrid->horizontalScrollBar()->isVisible() ? bar : 0);
    if (gridContent(rows).height() <= high || gridContent(rows - 1).height() > high)
        return;
    // The extra width is whatever the content lacks with the bar, but never less than 0 or more
    // than the bar's width.
    const int extra = std::clamp(gridContent(rows).width() + bar - AllGrid->width(), 0, bar);
    // The width is capped by the area; if that leaves no growth, nothing changes.
    const int wide = std::min(width() + extra, room().width());
    if (wide <= width())
        return;
    QWidget *f = frame();
    if (f && f != this)
        f->resize(f->width() + wide - width(), f->height());
    resize(wide, height());
}

void TDeskMarketForm::arrangeTop(int width)
{
    const MarketBoardLook &look = profile_.look;
    // Only the layout items are deleted; the widgets stay children of pnlTop and are added again
    // below.
    while (QLayoutItem *item = topRows_->takeAt(0)) {
        if (QLayout *row = item->layout())
            while (QLayoutItem *inner = row->takeAt(0))
                delete inner;
        delete item;
    }
    auto *row = new QHBoxLayout;
    topRows_->addItem(row);
    const int spacing = row->spacing() >= 0 ? row->spacing() : 6;
    const QMargins margins = topRows_->contentsMargins();
    int used = margins.left() + margins.right();
    bool second = false;
    // The rows' heights: the tallest control of each.
    int heights[2] = {0, 0};
    pnlTop->ensurePolished();
    for (QWidget *w : topItems_) {
        const bool shown = w->isVisibleTo(pnlTop);
        const int need = shown ? w->sizeHint().width() + spacing : 0;
        // The added spacing allows for the last control in a row having none after it, and the
        // check on used keeps at least one control in the first row. Once a second row exists,
        // every later control goes there, even past the width.
        if (!second && used + need > width + spacing && used > margins.left() + margins.right()) {
            row->addStretch(1);
            row = new QHBoxLayout;
            topRows_->addItem(row);
            second = true;
        }
        used += need;
        row->addWidget(w);
        if (shown)
            heights[second] =
                std::max({heights[second], w->sizeHint().height(), w->minimumSizeHint().height()});
    }
    row->addStretch(1);
    // The radio group's title and buttons need more than the classic panel
    // height with the fonts here: the panel grows rather than cut them.
    const int rows = heights[0] + (second ? topRows_->spacing() + heights[1] : 0) + margins.top() +
                     margins.bottom();
    // The panel is never lower than the profile's topHeight.
    pnlTop->setFixedHeight(std::max(look.topHeight.get(), rows));
}

} // namespace korz
