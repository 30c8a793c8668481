/*
 * Builds the report window and hands all of its work to a ReportsEngine. The window holds a
 * toolbar with three buttons and a weekday combo, a four-column grid of report rows, and an info
 * line. Clicks, the weekday choice and a double-click on the grid pass through guarded to the
 * engine. The engine's changed hook calls showEngine, which redraws the grid, enables or disables
 * every control, syncs the weekday combo and fixes the window width through FormResize. The
 * spreadsheet and folder openers are wrapped so that their failure callbacks run only while this
 * window still exists.
 */
#include "admin/TfrmReports.h"

#include "components/grid/Colors.h"
#include "components/rosegrid/TRCGrid.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"
#include "platform/Spreadsheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace korz
{
namespace
{
FrameSpec reportsSpec()
{
    FrameSpec spec;
    spec.tag = 98;
    spec.notices.close = FrameNotices::Close::Code;
    spec.notices.closeCode = "98";
    return spec;
}

// Pixel widths of the No., file name, code and download-state columns; FormResize sums them to fix
// the window width.
constexpr int kColumnWidths[] = {25, 190, 39, 78};
// Border allowance on each side; FormResize adds 2 * kFrame - 3 to the columns' total.
constexpr int kFrame = 4;
} // namespace

TfrmReports::TfrmReports(QWidget *parent) : TDeskForm(reportsSpec(), Style::MDIChild, parent)
{
    setObjectName(QStringLiteral("frmReports"));
    setCaption(QString::fromUtf8("報表查詢"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    panToolBar = new QWidget(this);
    panToolBar->setObjectName(QStringLiteral("panToolBar"));
    auto *bar = new QHBoxLayout(panToolBar);
    bar->setContentsMargins(2, 2, 2, 2);
    const auto button = [this, bar](QPushButton *&b, const char *name, const char *caption,
                                    const char *hint) {
        b = new QPushButton(QString::fromUtf8(caption), panToolBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        bar->addWidget(b);
    };
    button(btnQuery, "btnQuery", "下載", "下載最新的報表資料");
    button(btnOpen, "btnOpen", "製作", "製作報表檔(xls)");
    button(btnExcel, "btnExcel", "開啟", "開啟Excel");
    cboWeek = new QComboBox(panToolBar);
    cboWeek->setObjectName(QStringLiteral("cboWeek"));
    for (const char *day : {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"})
        cboWeek->addItem(QString::fromUtf8(day));
    bar->addWidget(cboWeek);
    bar->addStretch(1);
    outer->addWidget(panToolBar);

    grdList = new TRCGrid(this);
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->SetColCount(4);
    grdList->SetRowCount(2);
    grdList->SetFixedRows(1);
    grdList->SetFixedCols(0);
    // Rows are selected whole, with no editing and no range selection, so Row() alone names the
    // report that btnOpenClick opens.
    grdList->SetOptions((grdList->Options() | goRowSelect) & ~goEditing & ~goRangeSelect);
    const char *const titles[] = {"No.", "檔   名", "代碼", "下載"};
    for (int c = 0; c < 4; ++c) {
        grdList->SetColWidths(c, kColumnWidths[c]);
        grdList->SetCells(c, 0, big5(titles[c]));
    }
    outer->addWidget(grdList, 1);

    panInfo = new QLabel(this);
    panInfo->setObjectName(QStringLiteral("panInfo"));
    panInfo->setFrameShape(QFrame::Panel);
    panInfo->setFrameShadow(QFrame::Sunken);
    QPalette black = panInfo->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    panInfo->setPalette(black);
    outer->addWidget(panInfo);

    ReportsEngine::Hooks hooks;
    hooks.changed = [this] { showEngine(); };
    // An opener's failure reaches the window only while it is open.
    const auto whileOpen = [self = QPointer<TfrmReports>(this)](std::function<void(int)> failed) {
        return [self, failed = std::move(failed)](int status) {
            if (self)
                failed(status);
        };
    };
    hooks.openSpreadsheet = [whileOpen](const std::string &path, std::function<void(int)> failed) {
        return OpenInSpreadsheet(path, whileOpen(std::move(failed)));
    };
    hooks.openFolder = [whileOpen](const std::string &folder, std::function<void(int)> failed) {
        return OpenFolder(folder, whileOpen(std::move(failed)));
    };
    // The changed hook may run before this assignment finishes; showEngine returns early while
    // engine_ is still null.
    engine_ = std::make_unique<ReportsEngine>(deskFrame(), hooks);

    connect(btnQuery, &QPushButton::clicked, this,
            [this] { guarded("btnQueryClick", [this] { btnQueryClick(); }); });
    connect(btnOpen, &QPushButton::clicked, this,
            [this] { guarded("btnOpenClick", [this] { btnOpenClick(); }); });
    connect(btnExcel, &QPushButton::clicked, this,
            [this] { guarded("btnExcelClick", [this] { btnExcelClick(); }); });
    connect(cboWeek, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { guarded("cboWeekClick", [this] { cboWeekClick(); }); });
    grdList->OnDblClick = [this](TMyCustomGrid *) {
        guarded("grdListDblClick", [this] { grdListDblClick(); });
    };

    // The first showEngine runs before InitForm, so the grid and info line show the engine's
    // starting state even when InitForm fails and the constructor returns early.
    resize(400, 300);
    showEngine();
    if (!InitForm())
        return;
    // FormCreate runs only after InitForm succeeds. The engine's weekday is then copied into the
    // combo before the second redraw.
    guarded("FormCreate", [this] {
        engine_->FormCreate();
        cboWeek->setCurrentIndex(engine_->weekday());
    });
    showEngine();
}

TfrmReports::~TfrmReports() = default;

void TfrmReports::btnQueryClick()
{
    // The combo index runs 0 to 6 with Sunday first, and the engine takes it as the weekday to
    // download.
    engine_->btnQueryClick(cboWeek->currentIndex());
}

void TfrmReports::btnOpenClick()
{
    // Row 0 is the title row.
    engine_->btnOpenClick(grdList->Row() - 1);
}

void TfrmReports::showEngine()
{
    // A call that arrives while a redraw is already running returns at once instead of redrawing
    // recursively.
    if (showing_ || !engine_)
        return;
    showing_ = true;
    const ReportsEngine &e = *engine_;
    const auto &rows = e.rows();
    // The title row and at least one row.
    grdList->SetRowCount(1 + std::max<int>(1, int(rows.size())));
    for (int r = 0; r < grdList->RowCount() - 1; ++r) {
        // Rows past the engine's list get a default ReportRow with blank cells. Because listed is
        // false, their state cell is empty and never bold.
        const ReportRow row = size_t(r) < rows.size() ? rows[size_t(r)] : ReportRow();
        const bool listed = size_t(r) < rows.size();
        grdList->SetCells(0, r + 1, row.no);
        grdList->SetCells(1, r + 1, row.title);
        grdList->SetCells(2, r + 1, row.code);
        grdList->SetCells(3, r + 1, listed ? big5(ReportsEngine::stateText(row.state)) : "");
        TMyFont &f = grdList->FontCell(3, r + 1);
        // Done shows in blue and every other state in red; only a listed Pending row is bold.
        f.SetColor(row.state == ReportRow::Done ? clBlue : clRed);
        f.SetStyleBit(fsBold, listed && row.state == ReportRow::Pending);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{panToolBar, btnQuery, btnOpen, btnExcel,
                                                       cboWeek, grdList})
        w->setEnabled(e.controlsEnabled());
    // The index is set only when it differs. Setting it in code does not emit activated, so no new
    // query starts from here.
    if (cboWeek->currentIndex() != e.weekday())
        cboWeek->setCurrentIndex(e.weekday());
    panInfo->setText(e.info());
    grdList->update();
    FormResize();
    showing_ = false;
}

// With a grid line width of 1, the width is 25+190+39+78 = 332, plus 4 for the lines, plus 5 for
// the frame, giving 341. Columns of width 0 count nothing. A scroll bar's width is added when the
// rows are taller than the grid.
void TfrmReports::FormResize()
{
    const int line = grdList->GridLineWidth();
    int width = 0;
    for (int c = 0; c < grdList->ColCount(); ++c)
        if (grdList->ColWidths(c) > 0)
            width += grdList->ColWidths(c) + line;
    width += 2 * kFrame - 3;
    int rowsHeight = 0;
    for (int r = 0; r < grdList->RowCount(); ++r)
        rowsHeight += grdList->RowHeights(r) + line;
    if (rowsHeight > grdList->height())
        width += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The width is fixed: the columns, nothing more.
    setMinimumWidth(width);
    setMaximumWidth(width);
    // Inside an MDI sub-window, the sub-window gets the same width plus its own border and title
    // decoration, measured as its width minus its widget's width.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->setFixedWidth(width + sub->width() - sub->widget()->width());
}

} // namespace korz
