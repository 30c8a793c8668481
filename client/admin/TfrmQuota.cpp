/*
 * Shows and edits the two quota pages that a QuotaEngine holds, trader quotas and dealer quotas,
 * each in its own TRCGrid on a tab. The constructor builds the widgets, then gives the engine
 * hooks through which it asks the view to redraw buttons, cells or a loaded page, move to a cell,
 * switch tabs, close, choose file names and print. Grid edit events go to the engine through
 * BeforeEdit, ValidateEdit and AfterEdit, and the engine answers through those hooks. The flag
 * refreshing_ marks changes the view makes itself, so the tab and cell-selection events they raise
 * are not passed back to the engine.
 */
#include "admin/TfrmQuota.h"

#include "components/rosegrid/TRCGrid.h"
#include "components/rosegrid/TRxInplaceEdit.h"
#include "core/objects/TUserData.h"
#include "core/text/CommandCodes.h"
#include "desks/common/frame/DeskTestMenu.h"
#include "platform/Big5Text.h"
#include "platform/FileDialog.h"
#include "platform/Guarded.h"
#include "platform/WindowMessages.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korz
{
namespace
{

FrameSpec quotaSpec()
{
    FrameSpec spec;
    spec.tag = 96;
    spec.notices.close = FrameNotices::Close::Code;
    spec.notices.closeCode = "96";
    return spec;
}

// The declare button's two pictures: its own and the red one it blinks to.
QIcon quotaGlyph(const QColor &fill)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(fill);
    p.drawEllipse(2, 2, 12, 12);
    return QIcon(pm);
}

// Windows colours (0x00BBGGRR) of the title cells of each quota pair.
TColor pairColour(int quota)
{
    switch (quota) {
    case 0:
        return TColor(0xE6CCFF);
    case 1:
        return TColor(0xBDFFFF);
    case 2:
        return TColor(0xEAFFEA);
    // Any quota index from 3 up, and any negative one, gets this last colour.
    default:
        return TColor(0x88C4FF);
    }
}

// The grid keeps its editor mode after an edit ends (the next cell's editor
// may open at once): what counts is an editor on the screen.
bool editorOpen(const TRCGrid *g)
{
    const TRxInplaceEdit *ed = g->RxEditor();
    return ed && ed->isVisible();
}

} // namespace

TfrmQuota::TfrmQuota(QWidget *parent) : TDeskForm(quotaSpec(), Style::MDIChild, parent)
{
    setObjectName("frmQuota");
    setCaption(QString::fromUtf8("交易額度"));
    applyIcon_ = quotaGlyph(QColor(0, 160, 0));
    applyRedIcon_ = quotaGlyph(QColor(255, 0, 0));
    build();

    QuotaHooks hooks;
    hooks.changed = [this] { refresh(); };
    hooks.cellsChanged = [this](int p) { refreshCells(p); };
    hooks.loaded = [this](int p) { loaded(p); };
    hooks.gotoCell = [this](int p, int c, int r) { gotoCell(p, c, r); };
    hooks.showPage = [this](int p) { showPage(p); };
    // Closing is queued rather than done at once, so the window is not freed while the engine call
    // that asked for it is still running; the QPointer drops the close if the window is already
    // gone when the queued call runs.
    hooks.close = [this] {
        const QPointer<TfrmQuota> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->Close();
            },
            Qt::QueuedConnection);
    };
    // The dialog's default extension.
    auto withTxt = [](QString name) {
        // Adds .txt only when the last path segment has no dot: "/tmp/q" becomes "/tmp/q.txt",
        // while "/tmp/q.csv" and an empty, cancelled name stay as they are.
        if (!name.isEmpty() && !name.section('/', -1).contains('.'))
            name += QStringLiteral(".txt");
        return name;
    };
    hooks.saveName = [this, withTxt] {
        const QString name = withTxt(AskSaveFileName(this, QStringLiteral("txt (*.txt)")));
        // A cancelled dialog yields an empty string; any other name is converted with
        // QFile::encodeName into the local 8-bit file-system encoding.
        return name.isEmpty() ? std::string() : QFile::encodeName(name).toStdString();
    };
    hooks.openName = [this] {
        const QString name = AskOpenFileName(this, QStringLiteral("txt (*.txt);;* (*)"));
        return name.isEmpty() ? std::string() : QFile::encodeName(name).toStdString();
    };
    hooks.print = [this](const std::vector<std::string> &lines) { PrintLines(lines); };
    // Declaring is allowed only for a manager or a risk officer; with no user data at all it is
    // off.
    const bool mayDeclare = UserData && (UserData->IsManager || UserData->IsRiskOfficer);
    engine_ = std::make_unique<QuotaEngine>(deskFrame(), hooks, mayDeclare);
    // The grids are bound only now, because their handlers hold references into the engine created
    // on the line above.
    for (int p : {QuotaEngine::kTraderPage, QuotaEngine::kDealerPage})
        bindGrid(grid(p), p);

    if (!InitForm())
        return;
    // Both pages' cells are drawn before the buttons and the info bar.
    refreshCells(QuotaEngine::kTraderPage);
    refreshCells(QuotaEngine::kDealerPage);
    refresh();
    // The first query is posted rather than called, so it runs from the message loop once
    // construction has finished.
    PostMessage(Handle(), WM_DISPATCHDATA, cmInitQuery, 0);
}

TfrmQuota::~TfrmQuota()
{
    // Timers stop first, so no tick reaches the engine while the window is torn down.
    StopTimers();
    // The grids outlive the engine while the window is torn down; an edit
    // that ends when they lose the focus then must not reach it.
    for (TRCGrid *g : grids_) {
        if (!g)
            continue;
        g->OnInquireCellEditable = nullptr;
        g->OnInquireCellEditInfo = nullptr;
        g->OnBeforeEdit = nullptr;
        g->OnValidateEdit = nullptr;
        g->OnAfterEdit = nullptr;
        g->OnExit = nullptr;
        g->OnSelectCell = nullptr;
    }
}

void TfrmQuota::StopTimers()
{
    if (engine_)
        engine_->StopTimers();
}

HoldsUnsavedWork::Work TfrmQuota::UnsavedWork()
{
    Work work;
    // compareOpenEdits runs before the engine is asked, so a quota typed into a still-open editor
    // counts as pending; a page is listed only when the engine reports something pending for it.
    guarded("UnsavedWork", [&] {
        compareOpenEdits();
        std::vector<WorkKind> kinds;
        if (engine_->pending(QuotaEngine::kTraderPage))
            kinds.push_back(WorkKind::TraderQuota);
        if (engine_->pending(QuotaEngine::kDealerPage))
            kinds.push_back(WorkKind::DealerQuota);
        work = {fromBig5(engine_->PendingHeadline()), fromBig5(engine_->PendingChanges()), kinds};
    });
    return work;
}

// The cell's text reaches AfterEdit only when ValidateEdit accepts it, the same order the grid's
// own edit end follows; a text it rejects is not passed on.
void TfrmQuota::compareCurrentCell(int page)
{
    const TRCGrid *g = grid(page);
    const std::string text = g->Cells(g->Col(), g->Row());
    if (engine_->ValidateEdit(page, text))
        engine_->AfterEdit(page, g->Col(), g->Row(), text);
}

void TfrmQuota::compareOpenEdits()
{
    for (int p : {QuotaEngine::kTraderPage, QuotaEngine::kDealerPage})
        if (editorOpen(grid(p)))
            compareCurrentCell(p);
}

void TfrmQuota::build()
{
    resize(1382, 414);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    auto *bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(4, 2, 4, 2);
    auto button = [&](const char *name, const char *caption) {
        auto *b = new QToolButton(Panel2);
        b->setObjectName(name);
        b->setText(QString::fromUtf8(caption));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setMinimumWidth(64);
        bar->addWidget(b);
        return b;
    };
    sbQuery = button("sbQuery", "查詢");
    sbApply = button("sbApply", "申報");
    sbApply->setIcon(applyIcon_);
    sbImport = button("sbImport", "匯入");
    sbExport = button("sbExport", "匯出");
    sbPrint = button("sbPrint", "列印");
    bar->addStretch(1);
    bar->addWidget(new QLabel(QString::fromUtf8("單位：億元"), Panel2));
    root->addWidget(Panel2);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { height: 35px; }"));
    PageControl1->setContextMenuPolicy(Qt::CustomContextMenu);
    TraderGrid = new TRCGrid;
    TraderGrid->setObjectName("TraderGrid");
    BrokerGrid = new TRCGrid;
    BrokerGrid->setObjectName("BrokerGrid");
    // Index 0 is the trader grid and index 1 the dealer grid, the same mapping grid() uses.
    grids_ = {TraderGrid, BrokerGrid};
    // Page numbers index this array and are also used as tab indices (shownPage_, SetActivePage,
    // setCurrentIndex), so the tabs must be added in page order.
    const char *tabs[2] = {"TabTrader", "TabBroker"};
    for (int p : {QuotaEngine::kTraderPage, QuotaEngine::kDealerPage}) {
        auto *tab = new QWidget;
        tab->setObjectName(tabs[p]);
        auto *l = new QVBoxLayout(tab);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(grid(p));
        const QuotaPageProfile &profile =
            p == QuotaEngine::kTraderPage ? TraderQuotaPage() : DealerQuotaPage();
        PageControl1->addTab(tab, QString::fromUtf8(profile.caption));
        buildGrid(grid(p), p);
    }
    root->addWidget(PageControl1, 1);

    pnlInfo = new QLabel(this);
    pnlInfo->setObjectName("pnlInfo");
    pnlInfo->setFixedHeight(25);
    pnlInfo->setAutoFillBackground(true);
    QPalette pal = pnlInfo->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128));
    pal.setColor(QPalette::WindowText, Qt::yellow);
    pnlInfo->setPalette(pal);
    root->addWidget(pnlInfo);

    connect(sbQuery, &QToolButton::clicked, this,
            [this] { guarded("sbQueryClick", [this] { sbQueryClick(); }); });
    connect(sbApply, &QToolButton::clicked, this,
            [this] { guarded("sbApplyClick", [this] { sbApplyClick(); }); });
    connect(sbImport, &QToolButton::clicked, this,
            [this] { guarded("btnImportClick", [this] { btnImportClick(); }); });
    connect(sbExport, &QToolButton::clicked, this,
            [this] { guarded("btnExportClick", [this] { btnExportClick(); }); });
    connect(sbPrint, &QToolButton::clicked, this,
            [this] { guarded("btnPrintClick", [this] { btnPrintClick(); }); });
    // Changes raised by showPage itself, changes before the engine exists and changes to the tab
    // already shown are dropped, so only a user's switch reaches the engine. shownPage_ moves only
    // once CanLeavePage agrees.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (refreshing_ || !engine_ || index == shownPage_)
            return;
        guarded("PageControl1Change", [&] {
            if (!engine_->CanLeavePage())
                return; // it showed its page again before its box
            shownPage_ = index;
            engine_->SetActivePage(index);
            fitWidth(index);
        });
    });
    connect(PageControl1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { guarded("PopupMenu1", [&] { pageMenu(at); }); });
}

// Lays out a page: kQuotaFirstRow fixed title rows plus one empty data row, the title texts
// clipped to the column count, the profile's title spans merged in row 0 and each quota's two
// columns merged in row 1 and tinted with pairColour. With AutoEditNextCell set, an accepted edit
// may open the next cell's editor at once, which applyAfterEdit has to tell apart from an editor
// left open.
void TfrmQuota::buildGrid(TRCGrid *g, int page)
{
    const QuotaPageProfile &p =
        page == QuotaEngine::kTraderPage ? TraderQuotaPage() : DealerQuotaPage();
    g->SetColCount(p.columnCount);
    g->SetRowCount(kQuotaFirstRow + 1);
    g->SetFixedRows(kQuotaFirstRow);
    g->SetFixedCols(0);
    g->SetAutoEditNextCell(true);
    g->SetAfterLastCellEdit(lc_stop);
    g->SetAutoSwitchEditing(true);
    for (int row = 0; row < kQuotaFirstRow; ++row) {
        for (int c = 0; c < p.columnCount && c < int(p.titles[row].size()); ++c)
            g->SetCells(c, row, big5(p.titles[row][size_t(c)].c_str()));
        g->SetFixedAlignRow(row, taCenter);
    }
    for (const auto &m : p.titleMerges)
        g->MergeCells(m.first, m.second, 0);
    for (int i = 0; i < kQuotaCount; ++i) {
        g->MergeCells(p.quotaCol(i), p.quotaCol(i) + 1, 1);
        for (int c : {p.quotaCol(i), p.quotaCol(i) + 1})
            g->SetColorFixedCol(c, pairColour(i));
    }
    for (int c : p.rightAligned)
        g->SetAlignCol(c, taRightJustify);
}

// Routes each grid event to the engine for its page. The first two handlers hold references into
// the engine, and the others reach engine_ through this, which is why the destructor clears every
// handler before the engine goes.
void TfrmQuota::bindGrid(TRCGrid *g, int page)
{
    QuotaEngine &e = *engine_;
    const QuotaPageProfile &profile = e.page(page).profile();
    g->OnInquireCellEditable = [&e, page](TMyCustomGrid *, int c, int r, bool &result) {
        result = e.cellEditable(page, c, r);
    };
    // Every cell gets the same limits: from 0 up to the page's maxValue, with the profile's
    // integer digits and one decimal digit.
    g->OnInquireCellEditInfo = [&profile](TMyCustomGrid *, int, int, double &maxV, double &minV,
                                          unsigned &intLen, unsigned &fracLen, unsigned &,
                                          std::string &) {
        maxV = profile.maxValue;
        minV = 0;
        intLen = profile.integerDigits;
        fracLen = 1;
    };
    g->OnBeforeEdit = [this, page](TMyCustomGrid *, int c, int r) {
        guarded("GridBeforeEdit", [&] { engine_->BeforeEdit(page, c, r); });
    };
    g->OnValidateEdit = [this, g, page](TMyCustomGrid *, int c, int r, bool &valid) {
        guarded("GridValidateEdit", [&] { valid = engine_->ValidateEdit(page, g->Cells(c, r)); });
    };
    g->OnAfterEdit = [this, g, page](TMyCustomGrid *, int c, int r) {
        guarded("GridAfterEdit", [&] { engine_->AfterEdit(page, c, r, g->Cells(c, r)); });
    };
    // Leaving the grid compares its current cell as the end of an edit
    // does. A text the grid refuses to end an edit with (an emptied trader
    // quota, still shown after its edit was cancelled) is no quota to compare.
    g->OnExit = [this, page](TMyCustomGrid *) {
        guarded("GridExit", [&] { compareCurrentCell(page); });
    };
    // Selections the view causes while it redraws cells or switches tabs are not reported to the
    // engine.
    g->OnSelectCell = [this, page](TMyCustomGrid *, int c, int r, bool &) {
        if (!refreshing_)
            guarded("GridSelectCell", [&] { engine_->SelectCell(page, c, r); });
    };
}

// Only wParam 1 runs the second half of the declare; any other wParam of this message is swallowed
// and returns 0, and all other messages go on to TDeskForm.
std::intptr_t TfrmQuota::handleMessage(const WindowMessage &m)
{
    if (m.msg == WM_APPLYAFTEREDIT) {
        if (m.wParam == 1)
            guarded("WMApplyAfterEdit", [this] { applyAfterEdit(); });
        return 0;
    }
    return TDeskForm::handleMessage(m);
}

// Open editors in both grids are ended before the query, because refreshCells skips the cell under
// an open editor and the reloaded quota would otherwise not be shown there.
void TfrmQuota::sbQueryClick()
{
    for (TRCGrid *g : grids_)
        if (editorOpen(g))
            g->EndEdit(true);
    engine_->Query();
}

// With an editor open, the edit is accepted through the grid so its validation and AfterEdit run,
// the cell is remembered, and the declare waits for the posted message, which arrives after the
// grid has finished that edit. With no editor the current cell is declared at once.
void TfrmQuota::sbApplyClick()
{
    TRCGrid *g = grid(engine_->activePage());
    if (editorOpen(g)) {
        // The edit ends through the grid's own path first.
        applyCol_ = g->Col();
        applyRow_ = g->Row();
        g->AcceptEdit();
        PostMessage(Handle(), WM_APPLYAFTEREDIT, 1, 0);
        return;
    }
    engine_->Declare(g->Col(), g->Row(), g->Cells(g->Col(), g->Row()));
}

void TfrmQuota::applyAfterEdit()
{
    // Runs from the message sbApplyClick posted, after the grid has processed AcceptEdit.
    TRCGrid *g = grid(engine_->activePage());
    // A text the grid refused keeps its editor open on its cell: nothing is
    // declared.
    if (editorOpen(g) && g->Col() == applyCol_ && g->Row() == applyRow_)
        return;
    // The next cell's editor the accepted edit opened holds nothing new.
    if (editorOpen(g))
        g->EndEdit();
    engine_->Declare(g->Col(), g->Row(), g->Cells(g->Col(), g->Row()));
}

// Copies the engine's button states, the declare button's red flag and the info text into the
// view. A grid that becomes read-only has its open editor ended before it is locked.
void TfrmQuota::refresh()
{
    if (!engine_)
        return;
    const QuotaEngine &e = *engine_;
    sbQuery->setEnabled(e.buttonEnabled(QuotaButton::Query));
    sbApply->setEnabled(e.buttonEnabled(QuotaButton::Apply));
    sbImport->setEnabled(e.buttonEnabled(QuotaButton::Import));
    sbExport->setEnabled(e.buttonEnabled(QuotaButton::Export));
    sbPrint->setEnabled(e.buttonEnabled(QuotaButton::Print));
    sbApply->setIcon(e.applyRed() ? applyRedIcon_ : applyIcon_);
    pnlInfo->setText(fromBig5(e.info()));
    for (int p : {QuotaEngine::kTraderPage, QuotaEngine::kDealerPage}) {
        TRCGrid *g = grid(p);
        const bool editable = e.gridEditable(p);
        if (!editable && editorOpen(g))
            g->EndEdit(true);
        g->SetEditable(editable);
    }
}

// Copies a page's cells from the engine: the row count is matched first, then only texts that
// differ are written and the red font is set or reset only where it differs. refreshing_ stays set
// throughout, so selections these writes cause are not reported, and one InvalidateGrid repaints
// at the end.
void TfrmQuota::refreshCells(int page)
{
    if (!engine_)
        return;
    const QuotaPage &pg = engine_->page(page);
    TRCGrid *g = grid(page);
    refreshing_ = true;
    if (g->RowCount() != pg.rowCount())
        g->SetRowCount(pg.rowCount());
    for (int r = kQuotaFirstRow; r < pg.rowCount(); ++r)
        for (int c = 0; c < pg.colCount(); ++c) {
            // The cell under an open editor keeps what is being typed.
            if (editorOpen(g) && c == g->Col() && r == g->Row())
                continue;
            const std::string text = pg.cell(c, r);
            if (g->Cells(c, r) != text)
                g->SetCells(c, r, text);
            // A cell counts as red by its current font colour; ResetFontCell returns it to the
            // grid's default font rather than to a set colour.
            const bool isRed = g->CellFont(c, r).Color() == clRed;
            if (pg.red(c, r) && !isRed)
                g->FontCell(c, r).SetColor(clRed);
            else if (!pg.red(c, r) && isRed)
                g->ResetFontCell(c, r);
        }
    refreshing_ = false;
    g->InvalidateGrid();
}

// After a page is loaded its cells are drawn, any editor is ended and columns are sized to their
// contents; columns widenFrom to widenTo then get 5 more pixels each, so 2 to 3 widens two
// columns. Focus goes to the page control only when it was already enabled, before it is enabled
// here; the width follows only when this page is the one shown.
void TfrmQuota::loaded(int page)
{
    TRCGrid *g = grid(page);
    refreshCells(page);
    if (editorOpen(g))
        g->EndEdit(true);
    g->AutoSizeCols();
    const QuotaPageProfile &p = engine_->page(page).profile();
    for (int c = p.widenFrom; c <= p.widenTo; ++c)
        g->SetColWidths(c, g->ColWidths(c) + 5);
    if (PageControl1->isVisible() && PageControl1->isEnabled())
        PageControl1->setFocus();
    PageControl1->setEnabled(true);
    if (page == shownPage_)
        fitWidth(page);
}

// Width is 20 plus each column's width plus 1, plus 20 more when some data rows don't fit: three
// columns of 100 give 323, or 343. When the form sits inside a separate frame, the frame changes
// by the same difference so its own border is kept.
void TfrmQuota::fitWidth(int page)
{
    TRCGrid *g = grid(page);
    int w = 20;
    for (int c = 0; c < g->ColCount(); ++c)
        w += g->ColWidths(c) + 1;
    if (g->VisibleRowCount() < g->RowCount() - g->FixedRows())
        w += 20;
    QWidget *f = frame();
    if (f && f != this)
        f->resize(f->width() - width() + w, f->height());
    else
        resize(w, height());
}

// Positions outside the data area and disabled grids are ignored; focus moves only when the grid
// is visible.
void TfrmQuota::gotoCell(int page, int col, int row)
{
    TRCGrid *g = grid(page);
    if (col < 0 || row < g->FixedRows() || col >= g->ColCount() || row >= g->RowCount())
        return;
    if (!g->isEnabled())
        return;
    g->GotoCell(col, row);
    if (g->isVisible())
        g->setFocus();
}

// refreshing_ is set around the switch, so the tab handler neither asks CanLeavePage nor calls
// SetActivePage; shownPage_ and the width are updated here instead.
void TfrmQuota::showPage(int page)
{
    refreshing_ = true;
    PageControl1->setCurrentIndex(page);
    refreshing_ = false;
    if (shownPage_ != page) {
        shownPage_ = page;
        fitWidth(page);
    }
}

// The menu is built once, on first use; when the test menu is off it is deleted, so turning the
// option off later also removes it.
void TfrmQuota::pageMenu(const QPoint &at)
{
    if (!DeskTestMenuEnabled()) {
        delete PopupMenu1;
        PopupMenu1 = nullptr;
        return;
    }
    if (!PopupMenu1) {
        PopupMenu1 = new QMenu(this);
        PopupMenu1->setObjectName("PopupMenu1");
        const auto &items = QuotaEngine::TestItems();
        for (size_t i = 0; i < items.size(); ++i) {
            QAction *a = PopupMenu1->addAction(QString::fromUtf8(items[i].caption));
            connect(a, &QAction::triggered, this,
                    [this, i] { guarded("PopupMenu1Click", [&] { runTestItem(i); }); });
        }
    }
    PopupMenu1->popup(PageControl1->mapToGlobal(at));
}

// An index beyond the list is ignored. The page-control item is handled here by enabling the tabs
// again; every other item goes to the engine.
void TfrmQuota::runTestItem(size_t item)
{
    const auto &items = QuotaEngine::TestItems();
    if (item >= items.size())
        return;
    if (items[item].feed == QuotaTestFeed::PageControl) {
        PageControl1->setEnabled(true);
        return;
    }
    engine_->RunTestItem(item);
}

} // namespace korz
