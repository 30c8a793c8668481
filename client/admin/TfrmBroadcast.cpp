/*
 * Shows the announcement list in a read-only grid and the chosen announcement's full text below
 * it, both filled from a BroadcastEngine. The engine's change callback calls refresh, which
 * rewrites the grid rows, the selection, the text and the status line. Selecting a grid row goes
 * back to the engine; refreshing_ keeps refresh's own selection changes from being sent. The
 * hidden query button's handler runs on each show the program itself triggers, and closing clears
 * the engine before the form is freed.
 */
#include "admin/TfrmBroadcast.h"

#include "components/grid/Colors.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace korz
{
namespace
{

constexpr TColor kRowShadeEnd = 0xC0DCC0;
constexpr int kColumns = 6;
const char *const kTitles[kColumns] = {"日期", "序號", "類別", "交易", "更新", "主旨"};
const int kWidths[kColumns] = {80, 70, 80, 70, 70, 340};

// Asks the frame for an activate notice with the given code and number; no close notice is set.
FrameSpec broadcastSpec()
{
    FrameSpec spec;
    spec.tag = 99;
    spec.notices.activate = true;
    spec.notices.activateCode = "41";
    spec.notices.activateNumber = 0;
    return spec;
}

} // namespace

TfrmBroadcast::TfrmBroadcast(QWidget *parent) : TDeskForm(broadcastSpec(), Style::MDIChild, parent)
{
    setObjectName("frmBroadcast");
    setCaption(QString::fromUtf8(BroadcastEngine::caption()));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Row 0 is the fixed title row, so announcement r sits at grid row r + 1. The same offset is
    // used in RoseColoredGrid1SelectCell and refresh.
    RoseColoredGrid1 = new TRoseColoredGrid;
    RoseColoredGrid1->setObjectName("RoseColoredGrid1");
    RoseColoredGrid1->SetColCount(kColumns);
    RoseColoredGrid1->SetRowCount(2);
    RoseColoredGrid1->SetFixedCols(0);
    RoseColoredGrid1->SetFixedRows(1);
    RoseColoredGrid1->SetEditable(false);
    RoseColoredGrid1->SetOptions((RoseColoredGrid1->Options() | goRowSelect | goColSizing) &
                                 ~goEditing & ~goRangeSelect);
    for (int c = 0; c < kColumns; ++c) {
        RoseColoredGrid1->SetColWidths(c, kWidths[c]);
        RoseColoredGrid1->SetCells(c, 0, big5(kTitles[c]));
    }
    RoseColoredGrid1->SetAutoAdjustLastCol(true);
    RoseColoredGrid1->SetRowGradient(true);
    RoseColoredGrid1->SetRowEvenGradientBeginColor(clWhite);
    RoseColoredGrid1->SetRowEvenGradientEndColor(kRowShadeEnd);
    RoseColoredGrid1->SetRowOddGradientBeginColor(clWhite);
    RoseColoredGrid1->SetRowOddGradientEndColor(kRowShadeEnd);
    RoseColoredGrid1->SetSelectedRowHightlight(true);
    RoseColoredGrid1->SetSelectedRowGradientBeginColor(clYellow);
    RoseColoredGrid1->SetSelectedRowGradientEndColor(clYellow);
    // On yellow the chosen row's texts are black, not the selection's white.
    RoseColoredGrid1->SetSelectedFontColor(clBlack);
    RoseColoredGrid1->SetFixedAlignRow(0, taCenter);
    RoseColoredGrid1->FontFixedRow(0).SetHeight(-15); // 11 points
    // The column and the allow flag are ignored. A selection caused by refresh's SetRow is not
    // passed on.
    RoseColoredGrid1->OnSelectCell = [this](TMyCustomGrid *, int, int row, bool &) {
        if (!refreshing_)
            guarded("RoseColoredGrid1SelectCell", [&] { RoseColoredGrid1SelectCell(row); });
    };

    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Splitter1 = new QSplitter(Qt::Vertical);
    Splitter1->setObjectName("Splitter1");
    Splitter1->addWidget(RoseColoredGrid1);
    Splitter1->addWidget(Memo1);
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 2);
    outer->addWidget(Splitter1, 1);

    btnQuery = new QPushButton(QString::fromUtf8("更新公告"), this);
    btnQuery->setObjectName("btnQuery");
    btnQuery->setVisible(false);
    connect(btnQuery, &QPushButton::clicked, this,
            [this] { guarded("btnQueryClick", [this] { btnQueryClick(); }); });

    pnlStatus = new QLabel;
    pnlStatus->setObjectName("pnlStatus");
    pnlStatus->setStyleSheet(QStringLiteral("QLabel { color: yellow; background: black; }"));
    pnlStatus->setMinimumHeight(pnlStatus->fontMetrics().height() + 6);
    outer->addWidget(pnlStatus);
    resize(555, 480);

    // The engine is made after the widgets because its callback is refresh. A failing InitForm
    // skips the first fill.
    engine_ = std::make_unique<BroadcastEngine>(deskFrame(), [this] { refresh(); });
    if (!InitForm())
        return;
    refresh();
}

TfrmBroadcast::~TfrmBroadcast() = default;

void TfrmBroadcast::RoseColoredGrid1SelectCell(int row)
{
    // Converts the grid row to a list index; grid row 3, for example, is announcement index 2.
    engine_->SelectRow(row - 1);
}

void TfrmBroadcast::refresh()
{
    if (!engine_ || refreshing_)
        return;
    refreshing_ = true;
    TRoseColoredGrid &g = *RoseColoredGrid1;
    const std::vector<Announcement> &rows = engine_->rows();
    // One empty row stays under the titles when there is no announcement.
    g.SetRowCount(1 + std::max<int>(1, int(rows.size())));
    // The only row past the data is the empty one kept for an empty list. It gets a default
    // Announcement's fields, which clears any texts left from before.
    for (int r = 0; r < g.RowCount() - 1; ++r) {
        const bool has = r < int(rows.size());
        const Announcement empty;
        const Announcement &a = has ? rows[size_t(r)] : empty;
        const std::string cells[kColumns] = {a.date,    a.serial, a.category,
                                             a.product, a.mark,   a.subject};
        for (int c = 0; c < kColumns; ++c)
            g.SetCells(c, r + 1, cells[c]);
    }
    // The selection moves only when the engine has a chosen row and the grid shows a different
    // one. A chosen row of -1 leaves the grid as it is.
    if (engine_->chosenRow() >= 0 && g.Row() != engine_->chosenRow() + 1)
        g.SetRow(engine_->chosenRow() + 1);
    // The full text's lines end in CR LF; the text box takes LF.
    QString text = fromBig5(engine_->text());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (Memo1->toPlainText() != text)
        Memo1->setPlainText(text);
    pnlStatus->setText(fromBig5(engine_->status()));
    refreshing_ = false;
}

void TfrmBroadcast::showEvent(QShowEvent *e)
{
    TDeskForm::showEvent(e);
    // Events raised by the window system are skipped, so the list loads only when the program
    // itself shows the form.
    if (!e->spontaneous())
        guarded("FormShow", [this] { btnQueryClick(); });
}

void TfrmBroadcast::DeskFormClose(CloseAction &action)
{
    // This close is never refused: the engine is cleared, then the form is freed.
    engine_->Clear();
    action = CloseAction::Free;
}

} // namespace korz
