#include "desks/fra/TfrmFraMarket.h"

#include "components/controls/ColorButton.h"
#include "components/grid/Colors.h"
#include "components/rosegrid/TRCGrid.h"
#include "components/sortgrid/TSortGrid.h"
#include "desks/fra/engine/FraMarketProfile.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"
#include "platform/Spreadsheet.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace korz
{
namespace
{
FrameSpec marketSpec()
{
    FrameSpec s;
    s.registryTag = 106;
    s.notices.close = FrameNotices::Close::OwnTag;
    return s;
}

constexpr int kTopHeight = 36;
constexpr int kBoardRowHeight = 20;
constexpr int kFrame = 4;
const char *const kFormCaption = "遠期利率協定-行情揭示（成交單位︰億元）";
const char *const kDetailTitles[] = {"序號", "時間", "加權平均", "變動(bp)", "成交面額"};
const int kDetailWidths[] = {60, 70, 100, 100, 100};

TColorButton *colourButton(const char *caption, QWidget *parent)
{
    auto *b = new TColorButton(QString::fromUtf8(caption), parent);
    b->setBackColor(TColor(6365990));
    b->setForeColor(clYellow);
    b->setHoverColor(TColor(4194432));
    return b;
}

QLabel *valueLabel(QGridLayout *grid, int row, int col, const char *caption, QWidget *parent)
{
    grid->addWidget(new QLabel(QString::fromUtf8(caption), parent), row, col);
    auto *l = new QLabel(QStringLiteral("-"), parent);
    l->setMinimumWidth(50);
    grid->addWidget(l, row, col + 1);
    return l;
}

// The favourite marker: a small gold star, 21 x 13.
const QPixmap &favouriteIcon()
{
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

TfrmFraMarket::TfrmFraMarket(QWidget *parent) : TDeskForm(marketSpec(), Style::MDIChild, parent)
{
    setObjectName(QStringLiteral("frmFraMarket"));
    setCaption(QString::fromUtf8(kFormCaption));

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(kTopHeight);
    pnlTop->setAutoFillBackground(true);
    QPalette pal = pnlTop->palette();
    pal.setColor(QPalette::Window, ColorToQColor(TColor(15125759)));
    pnlTop->setPalette(pal);
    btnAll = colourButton("總覽", pnlTop);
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
    radioItems[0]->setChecked(true);
    RadioGroup1->setMinimumWidth(RadioGroup1->sizeHint().width());
    btnSave = colourButton("存檔列印", pnlTop);
    btnChange = colourButton("明細", pnlTop);
    auto *top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(2, 2, 2, 2);
    for (QWidget *w : std::initializer_list<QWidget *>{btnAll, btnCustom, RxLabel2, RadioGroup1,
                                                       btnSave, btnChange})
        top->addWidget(w);
    top->addStretch(1);

    const MarketBoardProfile &profile = FraMarketProfile();
    const int cols = int(profile.columns.size());
    pnlAll = new QWidget(this);
    AllGrid = new TRCGrid(pnlAll);
    AllGrid->setObjectName(QStringLiteral("AllGrid"));
    AllGrid->SetColCount(cols);
    AllGrid->SetRowCount(3);
    AllGrid->SetFixedCols(0);
    AllGrid->SetFixedRows(2);
    AllGrid->SetDefaultRowHeight(kBoardRowHeight);
    AllGrid->SetRowHeights(0, -1);
    AllGrid->SetRowHeights(1, 36);
    AllGrid->SetMouseAfterEdit(false);
    AllGrid->SetOptions((AllGrid->Options() | goRowSelect | goRowSizing | goColSizing) &
                        ~goEditing & ~goRangeSelect);
    AllGrid->Font().SetHeight(-12);
    AllGrid->Font().SetColor(clBlue);
    AllGrid->SetFixedColor(TColor(15323903));
    AllGrid->SetSelectedCellColor(clNavy);
    for (int c = 0; c < cols; ++c) {
        AllGrid->SetFixedAlignCol(c, taCenter);
        AllGrid->SetColorCell(c, 1, TColor(c < 3 ? 13553407 : 14548991));
        if (c >= 2)
            AllGrid->SetAlignCol(c, c == 8 ? taLeftJustify : taRightJustify);
        else
            AllGrid->SetAlignCol(c, taCenter);
        // The data cells: the contract form on white, the prices on light yellow.
        if (c == 2)
            AllGrid->BrushCol(c).SetColor(TColor(16777215));
        else if (c > 2)
            AllGrid->BrushCol(c).SetColor(TColor(14548991));
    }
    auto *allLayout = new QVBoxLayout(pnlAll);
    allLayout->setContentsMargins(0, 0, 0, 0);
    allLayout->addWidget(AllGrid);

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
    panBond->setFont(bold);
    panBond->setStyleSheet(QStringLiteral("color: white"));
    auto *today = new QGroupBox(QString::fromUtf8("今日成交資訊"), dTop);
    auto *todayGrid = new QGridLayout(today);
    labLastVol = valueLabel(todayGrid, 0, 0, "最近成交：", today);
    labSumVol = valueLabel(todayGrid, 1, 0, "累計成交：", today);
    auto *before = new QGroupBox(QString::fromUtf8("前日成交資訊"), dTop);
    auto *beforeGrid = new QGridLayout(before);
    labHigh = valueLabel(beforeGrid, 0, 0, "最高：", before);
    labLow = valueLabel(beforeGrid, 1, 0, "最低：", before);
    labAvg = valueLabel(beforeGrid, 0, 2, "平均：", before);
    labPreVol = valueLabel(beforeGrid, 1, 2, "成交面額：", before);
    labOpen = valueLabel(beforeGrid, 0, 4, "開盤：", before);
    labClose = valueLabel(beforeGrid, 1, 4, "收盤：", before);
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
    DetailGrid->SetColCount(5);
    DetailGrid->SetRowCount(2);
    DetailGrid->SetFixedCols(0);
    DetailGrid->SetFixedRows(1);
    DetailGrid->SetOptions((DetailGrid->Options() | goRowSelect | goRowSizing | goColSizing) &
                           ~goEditing);
    DetailGrid->Font().SetName(toBig5(QString::fromUtf8("新細明體")));
    DetailGrid->Font().SetHeight(-15);
    for (int c = 0; c < 5; ++c) {
        DetailGrid->SetColWidths(c, kDetailWidths[c]);
        DetailGrid->SetCells(c, 0, big5(kDetailTitles[c]));
    }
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
    pnlDetail->setVisible(false);

    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);
    all->addWidget(pnlTop);
    all->addWidget(pnlAll, 1);
    all->addWidget(pnlDetail, 1);

    pmVisibility = new QMenu(this);
    for (size_t c = size_t(profile.fixedColumns); c < profile.columns.size(); ++c) {
        QAction *a = pmVisibility->addAction(QString::fromUtf8(profile.columns[c].menuItem));
        a->setCheckable(true);
        a->setChecked(true);
        visibilityItems.push_back(a);
        connect(a, &QAction::triggered, this,
                [this, a] { guarded("PopupMenuItemClick", [&] { PopupMenuItemClick(a); }); });
    }
    AllGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(AllGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmVisibility->popup(AllGrid->mapToGlobal(p)); });

    const auto click = [this](TColorButton *b, const char *name, std::function<void()> f) {
        connect(b, &QPushButton::clicked, this, [name, f] { guarded(name, [&] { f(); }); });
    };
    click(btnAll, "btnAllClick", [this] { btnAllClick(); });
    click(btnCustom, "btnCustomClick", [this] { btnCustomClick(); });
    click(btnChange, "btnChangeClick", [this] { btnChangeClick(); });
    click(btnSave, "btnSaveClick", [this] { btnSaveClick(); });
    for (int i = 0; i < int(radioItems.size()); ++i)
        connect(radioItems[size_t(i)], &QRadioButton::clicked, this,
                [this, i] { guarded("RadioGroup1Click", [&] { RadioGroup1Click(i); }); });
    // A row-selecting grid keeps its current column at the left: the column
    // of a double click is the one under the mouse.
    AllGrid->OnMouseDown = [this](TMyCustomGrid *, TMouseButton, TShiftState, int x, int y) {
        int row = -1;
        AllGrid->MouseToCell(x, y, clickedCol_, row);
    };
    AllGrid->OnDblClick = [this](TMyCustomGrid *) {
        guarded("AllGridDblClick", [this] { AllGridDblClick(); });
    };
    AllGrid->OnDrawCell = [this](TMyCustomGrid *, int col, int row, const TRect &rect,
                                 TGridDrawState) {
        if (col != 0 || row < MarketBoardEngine::kFirstDataRow || !AllGrid->Canvas() ||
            !engine_->favouriteMarked(row))
            return;
        const int shift = (row == AllGrid->Row() && AllGrid->hasFocus()) ? 1 : 0;
        AllGrid->Canvas()->drawPixmap(rect.Left + shift, rect.Top + shift, favouriteIcon());
    };

    DlgSave = [this](const QString &folder) {
        return QFileDialog::getSaveFileName(this, QString(), folder, QStringLiteral("csv (*.csv)"));
    };

    MarketBoardEngine::Hooks hooks;
    hooks.changed = [this] { refresh(); };
    hooks.fitWindow = [this](bool first) { fitWindow(first); };
    hooks.saveGrid = [this](const std::string &path, bool detail) {
        const QString name = QFile::decodeName(path.c_str());
        if (detail)
            DetailGrid->SaveToCSV(name);
        else
            AllGrid->SaveToCSV(name);
    };
    hooks.openSpreadsheet = [](const std::string &path) { return OpenInSpreadsheet(path); };
    hooks.fileInUse = [](const std::string &path) { return IsFileInUse(path); };
    engine_ = std::make_unique<MarketBoardEngine>(deskFrame(), profile, hooks);

    resize(530, 300);
    if (InitForm())
        guarded("FormCreate", [this] { engine_->FormCreate(); });
    refresh();
}

TfrmFraMarket::~TfrmFraMarket()
{
    guarded("FormDestroy", [this] { engine_->FormDestroy(); });
}

void TfrmFraMarket::DeskFormClose(CloseAction &action)
{
    action = CloseAction::Free;
}

std::vector<TColorButton *> TfrmFraMarket::buttons() const
{
    return {btnAll, btnCustom, btnSave, btnChange};
}

void TfrmFraMarket::btnChangeClick()
{
    engine_->btnChangeClick(AllGrid->Row());
}

void TfrmFraMarket::AllGridDblClick()
{
    engine_->AllGridDblClick(clickedCol_ >= 0 ? clickedCol_ : AllGrid->Col(), AllGrid->Row());
}

void TfrmFraMarket::PopupMenuItemClick(QAction *item)
{
    for (size_t k = 0; k < visibilityItems.size(); ++k)
        if (visibilityItems[k] == item)
            engine_->PopupMenuItemClick(int(k));
}

void TfrmFraMarket::btnSaveClick()
{
    const QString folder = QFile::decodeName(engine_->SaveFolder().c_str());
    const QString chosen = DlgSave ? DlgSave(folder) : QString();
    engine_->Save(chosen.isEmpty() ? std::string() : QFile::encodeName(chosen).toStdString());
}

void TfrmFraMarket::refresh()
{
    if (refreshing_ || !engine_)
        return;
    refreshing_ = true;
    const MarketBoardEngine &e = *engine_;
    for (TColorButton *b : buttons())
        b->setEnabled(e.buttonsEnabled());
    btnChange->setText(QString::fromUtf8(e.changeCaption()));
    if (!e.caption().empty())
        setCaption(QString::fromStdString(e.caption()));
    pnlAll->setVisible(!e.detailShown());
    pnlDetail->setVisible(e.detailShown());

    const auto &rows = e.rows();
    AllGrid->SetRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[size_t(r)].size()); ++c) {
            AllGrid->SetCells(c, r, rows[size_t(r)][size_t(c)]);
            if (r >= MarketBoardEngine::kFirstDataRow && c == 2)
                AllGrid->FontCell(c, r).SetStyleBit(fsBold, e.favouriteMarked(r));
        }
    AllGrid->SetRowHeights(0, -1);
    for (int c = 0; c < int(e.profile().columns.size()); ++c)
        AllGrid->SetColWidths(c, e.ColumnWidth(c));
    for (size_t k = 0; k < visibilityItems.size(); ++k)
        visibilityItems[k]->setChecked(e.IsColumnVisible(int(k) + e.profile().fixedColumns));

    const MarketBoardEngine::Detail &d = e.detail();
    panBond->setText(fromBig5(d.caption));
    const std::pair<QLabel *, const std::string *> labels[] = {
        {labLastVol, &d.lastVol}, {labSumVol, &d.sumVol}, {labHigh, &d.high}, {labLow, &d.low},
        {labAvg, &d.avg},         {labPreVol, &d.preVol}, {labOpen, &d.open}, {labClose, &d.close}};
    for (const auto &l : labels)
        l.first->setText(l.second->empty() ? QStringLiteral("-") : fromBig5(*l.second));
    if (e.detailLoads() != shownDetailLoads_) {
        shownDetailLoads_ = e.detailLoads();
        showDetailDeals();
    }
    AllGrid->update();
    refreshing_ = false;
}

void TfrmFraMarket::showDetailDeals()
{
    const MarketBoardEngine::Detail &d = engine_->detail();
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

void TfrmFraMarket::fitWindow(bool first)
{
    const int line = AllGrid->GridLineWidth();
    int width = 0;
    for (int c = 0; c < AllGrid->ColCount(); ++c)
        if (engine_->ColumnWidth(c) > 0)
            width += engine_->ColumnWidth(c) + line;
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    width += 2 * kFrame - 3;
    int height = this->height();
    if (first) {
        height = 0;
        for (int r = 0; r < engine_->rowCount(); ++r)
            height += r == 0 ? -1 : (r == 1 ? 36 : kBoardRowHeight);
        height += line * (engine_->rowCount() - 1) + kTopHeight + 2 * kFrame + 4;
        height = std::min(height, 630);
    }
    const int shownRows = (height - kTopHeight - 36) / (kBoardRowHeight + line);
    if (shownRows < engine_->rowCount() - MarketBoardEngine::kFirstDataRow)
        width += scroll;
    // Never narrower than the buttons of the top panel.
    resize(std::max(width, pnlTop->minimumSizeHint().width()), height);
}

} // namespace korz
