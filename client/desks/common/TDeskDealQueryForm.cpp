/*
 * Builds the deal query window (a bar of broker and trader boxes and buttons, a strip of totals,
 * limit and trade date, the deal grid and an information line) and binds it to a DealQueryEngine.
 * User actions go to the engine, which answers through hooks; on changed, refresh copies the
 * engine's lists, totals and texts into the widgets, and showRows applies only the row edits
 * collected since the last call. The grid displays the engine's table itself, so the destructor
 * detaches it before stopping the engine. Whenever a column or box may have widened,
 * fitClientWidth resizes the window and its MDI frame.
 */
#include "desks/common/TDeskDealQueryForm.h"

#include "components/grid/Colors.h"
#include "components/grid/GridCore.h"
#include "components/nugrid/SortKey.h"
#include "components/nugrid/TNuGrid.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "core/objects/TUserData.h"
#include "core/text/CommandCodes.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace korz
{
namespace
{

// The window asks for activate, deactivate and close notices; activation and closing both carry
// the tag as their code, and activation carries number 0.
FrameSpec dealQuerySpec(int tag)
{
    FrameSpec s;
    s.tag = tag;
    s.notices.activate = true;
    s.notices.activateCode = std::to_string(tag);
    s.notices.activateNumber = 0;
    s.notices.deactivate = true;
    s.notices.close = FrameNotices::Close::Code;
    s.notices.closeCode = std::to_string(tag);
    return s;
}

TAlignment alignmentOf(DealAlign a)
{
    return a == DealAlign::Right    ? taRightJustify
           : a == DealAlign::Center ? taCenter
                                    : taLeftJustify;
}

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// Without UserData every field keeps its default value, and the engine gets that empty user.
DealQueryUser loggedInUser()
{
    DealQueryUser u;
    if (UserData) {
        u.firm = UserData->BrokerID;
        u.id = UserData->UserID;
        u.name = UserData->UserName;
        u.number = UserData->UserNumber;
    }
    return u;
}

// True when its lines changed.
bool fillCombo(QComboBox *combo, const PickList &list)
{
    // Compared item by item as display text, so an unchanged list keeps the box's items and only
    // the index and enabled state below are set again.
    bool same = combo->count() == list.Count();
    for (int i = 0; same && i < list.Count(); ++i)
        same = combo->itemText(i) == fromBig5(list.Item(i));
    if (!same) {
        combo->clear();
        for (int i = 0; i < list.Count(); ++i)
            combo->addItem(fromBig5(list.Item(i)));
        // The window is fitted to its minimum: the box keeps its longest line whole.
        combo->setMinimumWidth(combo->sizeHint().width());
        // Now, so that the window's minimum width counts it when fitted.
        if (QLayout *bar = combo->parentWidget()->layout())
            bar->activate();
    }
    // Set whether or not the lines changed, so the engine's index and enabled state override
    // whatever the box showed.
    combo->setCurrentIndex(list.ItemIndex());
    combo->setEnabled(list.Enabled());
    return !same;
}

constexpr int kTitleHeight = 30;

} // namespace

TDeskDealQueryForm::TDeskDealQueryForm(const DealQueryProfile &profile, int tag,
                                       const QString &caption, QWidget *parent)
    : TDeskForm(dealQuerySpec(tag), Style::MDIChild, parent), profile_(profile)
{
    setCaption(caption);
    auto *top = new QWidget(this);
    auto *bar = new QHBoxLayout(top);
    bar->setContentsMargins(4, 2, 4, 2);
    cboBrokerName = new QComboBox(top);
    cboBrokerName->setObjectName(QStringLiteral("cboBrokerName"));
    cboBrokerName->setEnabled(false);
    cboBrokerName->setMinimumContentsLength(16);
    cboBrokerName->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cboTraderName = new QComboBox(top);
    cboTraderName->setObjectName(QStringLiteral("cboTraderName"));
    cboTraderName->setMinimumContentsLength(20);
    // A trader's line is his name padded to the number behind it: wider than
    // twenty average characters once the name is Chinese.
    cboTraderName->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmdQuery = new QPushButton(u8("查詢"), top);
    cmdQuery->setObjectName(QStringLiteral("cmdQuery"));
    cmdQuery->setEnabled(false);
    BtnSort = new QPushButton(u8("排序"), top);
    BtnPrn = new QPushButton(u8("列印"), top);
    BtnCopy = new QPushButton(u8("複製"), top);
    bar->addWidget(new QLabel(u8("交易商："), top));
    bar->addWidget(cboBrokerName);
    bar->addWidget(new QLabel(u8("交易員："), top));
    bar->addWidget(cboTraderName);
    bar->addWidget(cmdQuery);
    bar->addWidget(BtnSort);
    bar->addWidget(BtnPrn);
    bar->addWidget(BtnCopy);
    bar->addStretch(1);

    auto *strip = new QWidget(this);
    auto *sums = new QGridLayout(strip);
    sums->setContentsMargins(4, 0, 4, 0);
    const char *const labels[4] = {"累計買進", "累計賣出", "累計成交", "買賣超"};
    for (int i = 0; i < 4; ++i) {
        totals[i] = new QLineEdit(strip);
        totals[i]->setReadOnly(true);
        totals[i]->setAlignment(Qt::AlignRight);
        totals[i]->setMaximumWidth(90);
        // Two totals per row: total i goes to row i / 2, with its caption, box and unit starting
        // at column (i % 2) * 3. So total 3 sits in row 1, columns 3 to 5, and columns 6 onward
        // stay free for the limit and the date.
        sums->addWidget(new QLabel(u8(labels[i]), strip), i / 2, (i % 2) * 3);
        sums->addWidget(totals[i], i / 2, (i % 2) * 3 + 1);
        sums->addWidget(new QLabel(u8("億元"), strip), i / 2, (i % 2) * 3 + 2);
    }
    lblTradeDate = new QLabel(strip);
    lblTradeDate->setObjectName(QStringLiteral("lblTradeDate"));
    sums->addWidget(new QLabel(u8("交易員限額"), strip), 0, 6);
    // Only one of lblLimit and cboQuota is created here, depending on whether the profile has
    // quota lines; refresh and the connection below test which one exists before using it.
    if (profile.quotaLines.empty()) {
        lblLimit = new QLabel(strip);
        lblLimit->setObjectName(QStringLiteral("lblLimit"));
        sums->addWidget(lblLimit, 0, 7);
    } else {
        cboQuota = new QComboBox(strip);
        cboQuota->setObjectName(QStringLiteral("cboQuota"));
        cboQuota->setMinimumContentsLength(18);
        auto *limit = new QHBoxLayout;
        limit->addWidget(cboQuota);
        limit->addWidget(new QLabel(u8("億元"), strip));
        sums->addLayout(limit, 0, 7);
    }
    // A negative sum column means no summed column, and lblDelta is not created.
    if (profile.sum.column >= 0) {
        // The column's sum beside the limit, under the same caption column.
        sums->addWidget(new QLabel(u8(profile.sum.label), strip), 0, 8);
        lblDelta = new QLabel(strip);
        lblDelta->setObjectName(QStringLiteral("lblDelta"));
        lblDelta->setMinimumWidth(80);
        sums->addWidget(lblDelta, 0, 9);
    }
    sums->addWidget(new QLabel(u8("成交日"), strip), 1, 6);
    sums->addWidget(lblTradeDate, 1, 7);
    sums->setColumnStretch(10, 1);

    ShowGrid = new TRoseColoredGrid(this);
    ShowGrid->setObjectName(QStringLiteral("ShowGrid"));
    ShowGrid->SetColCount(int(profile.columns.size()));
    ShowGrid->SetRowCount(2);
    ShowGrid->SetFixedCols(0);
    ShowGrid->SetFixedRows(1);
    ShowGrid->SetEditable(false);
    ShowGrid->SetDefaultRowHeight(profile.rowHeight);
    ShowGrid->SetRowHeights(0, kTitleHeight);
    ShowGrid->Font().SetHeight(-13); // 10 points
    ShowGrid->SetScrollBars(ssVertical);
    for (size_t c = 0; c < profile.columns.size(); ++c)
        ShowGrid->SetColWidths(int(c), profile.columns[c].width);

    pnlInfo = new QLabel(u8("成交行情揭示"), this);
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    pnlInfo->setStyleSheet(QStringLiteral("QLabel { background: black; color: yellow; }"));
    pnlInfo->setMinimumHeight(22);

    if (profile.topColour >= 0) {
        top->setAutoFillBackground(true);
        QPalette pal = top->palette();
        pal.setColor(QPalette::Window, ColorToQColor(TColor(profile.topColour)));
        top->setPalette(pal);
    }
    if (!profile.idleMenuItems.empty()) {
        // Items kept from the host's test tools: shown, and they do nothing.
        pmIdle = new QMenu(this);
        for (const std::string &item : profile.idleMenuItems)
            pmIdle->addAction(QString::fromStdString(item));
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QWidget::customContextMenuRequested, this,
                [this](const QPoint &p) { pmIdle->popup(mapToGlobal(p)); });
    }

    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(2);
    all->addWidget(top);
    all->addWidget(strip);
    all->addWidget(ShowGrid, 1);
    all->addWidget(pnlInfo);

    DealQueryHooks hooks;
    // Every engine update goes through refresh. askSort reports whether the dialog changed the
    // spec, copy converts the engine's Big5 text for the clipboard, and print and close act on
    // this window.
    hooks.changed = [this] { refresh(); };
    hooks.askSort = [this](std::string &spec) { return askSort(spec); };
    hooks.close = [this] { Close(); };
    hooks.copy = [](const std::string &text) {
        QApplication::clipboard()->setText(fromBig5(text));
    };
    hooks.print = [this](const std::vector<std::string> &lines) { PrintLines(lines); };
    // Created after the widgets, since its hooks reach them, and given the logged-in user at
    // construction.
    engine_ = std::make_unique<DealQueryEngine>(deskFrame(), profile, hooks, loggedInUser());

    deskFrame().setCommand(cmCopy,
                           [this](const std::string &, std::intptr_t &) { BtnCopyClick(); });

    connect(cmdQuery, &QPushButton::clicked, this,
            [this] { guarded("cmdQueryClick", [this] { cmdQueryClick(); }); });
    connect(BtnSort, &QPushButton::clicked, this,
            [this] { guarded("BtnSortClick", [this] { BtnSortClick(); }); });
    connect(BtnPrn, &QPushButton::clicked, this,
            [this] { guarded("BtnPrnClick", [this] { BtnPrnClick(); }); });
    connect(BtnCopy, &QPushButton::clicked, this,
            [this] { guarded("BtnCopyClick", [this] { BtnCopyClick(); }); });
    connect(cboBrokerName, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { guarded("cboBrokerNameChange", [&] { cboBrokerNameChange(i); }); });
    connect(cboTraderName, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { guarded("cboTraderNameChange", [&] { cboTraderNameChange(i); }); });
    if (cboQuota)
        connect(cboQuota, QOverload<int>::of(&QComboBox::activated), this,
                [this](int i) { guarded("cboQuotaChange", [&] { cboQuotaChange(i); }); });
    // Left presses only: the pixel position becomes a cell, and a press on a title cell or a
    // first-column cell selects a whole column or row.
    ShowGrid->OnMouseDown = [this](TMyCustomGrid *, TMouseButton button, TShiftState, int x,
                                   int y) {
        if (button != mbLeft)
            return;
        int col = -1, row = -1;
        ShowGrid->MouseToCell(x, y, col, row);
        ShowGridMouseDown(col, row);
    };
    ShowGrid->OnMouseUp = [this](TMyCustomGrid *, TMouseButton, TShiftState, int, int) {
        ShowGrid->unsetCursor();
    };

    // When InitForm fails, the window keeps its default height and the engine never gets
    // FormCreate.
    if (!InitForm())
        return;
    resize(width(), profile.windowHeight);
    engine_->FormCreate();
}

TDeskDealQueryForm::~TDeskDealQueryForm()
{
    // The grid shows the engine's table, and outlives the engine.
    ShowGrid->Store().ShowRows(nullptr);
    if (engine_)
        engine_->Stop();
}

void TDeskDealQueryForm::BtnCopyClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TGridRect s = ShowGrid->Selection();
    engine_->BtnCopyClick(DealSelection{s.Left, s.Top, s.Right, s.Bottom});
    QApplication::restoreOverrideCursor();
}

void TDeskDealQueryForm::ShowGridMouseDown(int col, int row)
{
    const int last = ShowGrid->RowCount() - 1;
    const int right = ShowGrid->ColCount() - 1;
    // Example with 11 rows and 6 columns: the corner cell selects columns 0 to 5 of rows 1 to 10,
    // title cell 3 selects column 3 of rows 1 to 10, and cell (0, 4) selects row 4 across all
    // columns. Any other cell returns before the cursor changes.
    if (row == 0 && col == 0)
        ShowGrid->SetSelection(TGridRect{0, 1, right, last});
    else if (row == 0 && col > 0)
        ShowGrid->SetSelection(TGridRect{col, 1, col, last});
    else if (col == 0 && row > 0)
        ShowGrid->SetSelection(TGridRect{0, row, right, row});
    else
        return;
    ShowGrid->setCursor(Qt::PointingHandCursor);
    ShowGrid->update();
}

bool TDeskDealQueryForm::askSort(std::string &spec)
{
    const DealQueryEngine::Table &table = engine_->dealTable();
    // A temporary grid filled from the engine's table gives the sort dialog its titles, alignments
    // and data; it is destroyed on return.
    TNuGrid work;
    const int columns = int(profile_.columns.size());
    work.SetColCount(columns);
    work.SetRowCount(int(table.size()));
    for (int c = 0; c < columns; ++c) {
        work.Columns().Items(c).Title().SetCaption(u8(profile_.columns[size_t(c)].title));
        work.Columns().Items(c).SetAlignment(alignmentOf(profile_.columns[size_t(c)].align));
    }
    // Rows are copied from 1 on, leaving table row 0 out; each cell is indexed column first, row
    // second.
    for (size_t r = 1; r < table.size(); ++r)
        for (int c = 0; c < columns; ++c)
            work.SetCells(c, int(r), table[r][size_t(c)]);
    TSortKeyList keys;
    for (const DealSortKey &k : engine_->sortKeys())
        keys.push_back(TSortKeyEntry{u8(k.title), k.column, k.type});
    const std::string before = spec;
    ShowSortDialog(work, spec, keys, keys, keys, this);
    // True only when the dialog left spec different from what it received.
    return spec != before;
}

void TDeskDealQueryForm::refresh()
{
    // A call made while a refresh is running returns at once, so a nested changed hook does no
    // work.
    if (refreshing_)
        return;
    refreshing_ = true;
    const DealQueryEngine &e = *engine_;
    // New lines in a box may widen the window.
    bool fit = fillCombo(cboBrokerName, const_cast<DealQueryEngine &>(e).brokers());
    // fillCombo is called before ||, so both boxes are filled even when the first one already
    // changed.
    fit = fillCombo(cboTraderName, const_cast<DealQueryEngine &>(e).traders()) || fit;
    cmdQuery->setEnabled(e.queryEnabled());
    for (int i = 0; i < 4; ++i)
        totals[i]->setText(fromBig5(e.total(i)));
    if (lblLimit)
        lblLimit->setText(fromBig5(e.limit()));
    if (lblDelta)
        lblDelta->setText(fromBig5(e.sumText()));
    if (cboQuota) {
        QStringList lines;
        for (const std::string &l : e.quotaLines())
            lines << fromBig5(l);
        QStringList shown;
        for (int i = 0; i < cboQuota->count(); ++i)
            shown << cboQuota->itemText(i);
        // Compared as whole lists, so the box is refilled only on a difference, which then counts
        // as a reason to refit.
        if (shown != lines) {
            cboQuota->clear();
            cboQuota->addItems(lines);
            fit = true;
        }
        cboQuota->setCurrentIndex(lines.isEmpty() ? -1 : e.quotaIndex());
    }
    lblTradeDate->setText(fromBig5(e.tradeDate()));
    pnlInfo->setText(fromBig5(e.info()));

    // showRows fits the window itself when its changes need it; new box lines cause a fit here
    // only when it did not, so each refresh fits at most once.
    if (!showRows(e.shown()) && fit)
        fitClientWidth();
    refreshing_ = false;
}

bool TDeskDealQueryForm::showRows(const DealQueryEngine::Table &shown)
{
    // With no whole reset and no edits, nothing is repainted, and false tells refresh that no fit
    // happened.
    const DealShownChanges changes = engine_->TakeShownChanges();
    if (!changes.whole && changes.edits.empty())
        return false;
    // The grid shows the engine's table itself, not a copy of its ten
    // thousand rows: it follows the lines' places, heights and selection;
    // a new deal costs its row and its texts' widths, repainted together
    // once the event loop gets to it.
    bool fit = changes.whole;
    // A whole reset sizes the grid to the table, attaches it, reapplies the engine's column
    // alignments and sizes every column to its content; it always counts as a reason to refit.
    if (changes.whole) {
        ShowGrid->SetRowCount(int(shown.size()));
        ShowGrid->ShowRows(&shown);
        for (int c = 0; c < ShowGrid->ColCount(); ++c) {
            ShowGrid->SetAlignCol(c, alignmentOf(engine_->shownAlign(c)));
            ShowGrid->SetFixedAlignCol(c, taCenter);
        }
        ShowGrid->AutoSizeCols();
    } else {
        // The rows placed, where they stand once all are in.
        std::vector<int> placed;
        // Each edit inserts a row at to when from is negative, or otherwise moves a row from from
        // to to, and rows already recorded shift as the grid's rows do. Example: inserting at 3
        // and then at 2 turns the recorded 3 into 4, leaving placed as {4, 2}.
        for (const DealShownEdit &edit : changes.edits) {
            if (edit.from < 0) {
                ShowGrid->InsertRow(edit.to);
                for (int &p : placed)
                    p += p >= edit.to ? 1 : 0;
            } else {
                ShowGrid->MoveRow(edit.from, edit.to);
                for (int &p : placed)
                    GridCore::moveAdjust(p, edit.from, edit.to);
            }
            placed.push_back(edit.to);
        }
        const int last = int(shown.size()) - 1;
        // Only data rows still in range widen columns; row 0 and positions past the last row are
        // skipped.
        for (const int r : placed)
            if (r >= 1 && r <= last)
                fit = ShowGrid->AutoWidenCols(r) || fit;
        // The highest number is the last row's.
        fit = ShowGrid->AutoWidenCol(0, last) || fit;
    }
    ShowGrid->InvalidateGrid();
    // Scrolling is needed when the visible rows plus the title row are fewer than all rows; a
    // change of that state adds or removes the scroll bar's width.
    const bool scrolls = ShowGrid->VisibleRowCount() + 1 < ShowGrid->RowCount();
    // When nothing widened and the scroll state is unchanged, there is no refit, and false lets
    // refresh still fit for its boxes.
    if (!fit && scrolls == scrolls_)
        return false;
    scrolls_ = scrolls;
    fitClientWidth();
    return true;
}

void TDeskDealQueryForm::fitClientWidth()
{
    // Width needed: all column widths, one grid line between each pair of columns and 4 pixels of
    // border, plus 20 for the scroll bar. Example: three columns of 100 with 1-pixel lines give
    // 306, or 326 when rows overflow.
    int w = 0;
    for (int c = 0; c < ShowGrid->ColCount(); ++c)
        w += ShowGrid->ColWidths(c);
    w += ShowGrid->GridLineWidth() * (ShowGrid->ColCount() - 1) + 4;
    if (ShowGrid->VisibleRowCount() + 1 < ShowGrid->RowCount())
        w += 20;
    // Never narrower than the boxes and buttons above the grid; an MDI
    // child's frame follows, or it would squeeze them over each other.
    if (layout())
        layout()->activate();
    const int fitted = std::max(w, minimumSizeHint().width());
    QWidget *f = frame();
    // An MDI frame distinct from this widget is widened with it, keeping the difference f->width()
    // - width() as its border.
    if (f && f != this)
        f->resize(fitted + f->width() - width(), f->height());
    resize(fitted, height());
}

} // namespace korz
