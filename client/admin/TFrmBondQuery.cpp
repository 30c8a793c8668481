/*
 * Builds the bond query window and leaves the work to a BondQueryEngine. Button clicks call the
 * engine, and the engine calls back through its hook to showEngine, which copies its view onto the
 * labels, flag buttons and payment grid. The engine is created after every widget it redraws.
 * InitForm must succeed before the combo gets its bond items and the first view is shown.
 */
#include "admin/TFrmBondQuery.h"

#include "components/rosegrid/TRCGrid.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korz
{
namespace
{

FrameSpec bondSpec()
{
    FrameSpec spec;
    // The tag and the close notice code carry the same number.
    spec.tag = 94;
    spec.notices.close = FrameNotices::Close::Code;
    spec.notices.closeCode = "94";
    return spec;
}

} // namespace

TFrmBondQuery::TFrmBondQuery(QWidget *parent) : TDeskForm(bondSpec(), Style::MDIChild, parent)
{
    setObjectName("FrmBondQuery");
    setCaption(QString::fromUtf8(BondQueryEngine::caption()));
    auto *outer = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QString::fromUtf8("債券代號：")));
    cboBrokerID = new QComboBox;
    cboBrokerID->setObjectName("cboBrokerID");
    cboBrokerID->setMinimumWidth(120);
    top->addWidget(cboBrokerID);
    btnQuery = new QPushButton(QString::fromUtf8("查詢"));
    btnQuery->setObjectName("btnQuery");
    top->addWidget(btnQuery);
    btnPrint = new QPushButton(QString::fromUtf8("列印"));
    btnPrint->setObjectName("btnPrint");
    top->addWidget(btnPrint);
    top->addStretch();
    outer->addLayout(top);

    auto *basic = new QGroupBox(QString::fromUtf8("基本資料"));
    auto *b = new QGridLayout(basic);
    // Column 1 of add() lands in grid columns 2 and 3, so each row holds two caption and value
    // pairs.
    labels.add(b, 0, 0, "債券代號：", "xlBond_ID");
    labels.add(b, 0, 1, "幣別：", "xlDollarType");
    labels.add(b, 1, 0, "債券類別：", "xlBondType");
    labels.add(b, 1, 1, "債券國別：", "xlDem_For");
    labels.add(b, 2, 0, "債券名稱：", "xlFull_Name");
    labels.add(b, 2, 1, "發行日期：", "xlIssueYear");
    labels.add(b, 3, 0, "債券簡稱：", "xlShort_Name");
    labels.add(b, 3, 1, "開始交易日期：", "xlTradeYear");
    labels.add(b, 4, 0, "發行總額：", "xlIssue_Amount");
    labels.add(b, 4, 1, "到期日：", "xlMatYear");
    labels.add(b, 5, 0, "票面面額：", "xlDenomination");
    labels.add(b, 5, 1, "償還期限：", "xlMaturity_Term");
    labels.add(b, 6, 0, "還本條件敘述：", "xlRedemption_Note");
    auto *flagRow = new QHBoxLayout;
    const struct {
        const char *name, *caption;
        bool radio;
    } boxes[] = {{"rdoRig", "登錄債", true},           {"rdoReal", "實體債", true},
                 {"chkTax_Status", "免稅債券", false}, {"chkBenchmark_Issue", "指標債券", false},
                 {"chkBank", "銀行擔保", false},       {"chkWtype", "發行前交易債券", false},
                 {"chksellBond", "賣回權型態", false}};
    for (const auto &box : boxes) {
        QAbstractButton *w =
            box.radio
                ? static_cast<QAbstractButton *>(new QRadioButton(QString::fromUtf8(box.caption)))
                : new QCheckBox(QString::fromUtf8(box.caption));
        w->setObjectName(box.name);
        // Auto-exclusion is off, so the two radio buttons show exactly the engine's states rather
        // than Qt forcing one of them on.
        w->setAutoExclusive(false);
        flagRow->addWidget(w);
        flags[box.name] = w;
        // Display only: a click puts the shown state back.
        connect(w, &QAbstractButton::clicked, this, [this, w, name = std::string(box.name)] {
            // The view is read at click time, so the button returns to the state of the latest
            // query.
            w->setChecked(engine_->view().checked(name));
        });
    }
    flagRow->addStretch();
    // The flag row spans all four grid columns in row 7, below the label pairs.
    b->addLayout(flagRow, 7, 0, 1, 4);
    outer->addWidget(basic);

    auto *advanced = new QGroupBox(QString::fromUtf8("進階資料"));
    auto *a = new QGridLayout(advanced);
    labels.add(a, 0, 0, "信用評等：", "xlCreadit_Rank");
    labels.add(a, 0, 1, "評等日期：", "xlRankYear");
    labels.add(a, 1, 0, "息票別：", "xlCoupon_Bearing");
    labels.add(a, 1, 1, "每年付息次數：", "xlCoupon_Freq");
    labels.add(a, 2, 0, "利率型態：", "xlFixed_Float");
    labels.add(a, 2, 1, "每年計息次數：", "xlCompound_Freq");
    labels.add(a, 3, 0, "利率別：", "xlSimple_Compound");
    labels.add(a, 3, 1, "交易稅率：", "xlTax_Rate");
    labels.add(a, 4, 0, "票載利率：", "xlCoupon_Rate");
    labels.add(a, 4, 1, "標售利率：", "xlAuction_Rate");
    labels.add(a, 5, 0, "標售價格：", "xlAuction_Price");
    // The note can be long, so its label wraps instead of widening the grid.
    labels.add(a, 6, 0, "備註：", "xlBond_Note")->setWordWrap(true);
    outer->addWidget(advanced);

    auto *pay = new QGroupBox(QString::fromUtf8("還本付息(單位︰萬元)"));
    auto *pl = new QVBoxLayout(pay);
    grdPayment = new TRCGrid;
    grdPayment->setObjectName("grdPayment");
    // Four columns with one fixed title row; showEngine resets the row count on every view.
    grdPayment->SetColCount(4);
    grdPayment->SetRowCount(2);
    grdPayment->SetFixedRows(1);
    grdPayment->SetColWidths(0, 40);
    grdPayment->SetColWidths(1, 150);
    grdPayment->SetColWidths(2, 70);
    grdPayment->SetColWidths(3, 130);
    // The title "利息/本金" takes two lines.
    grdPayment->SetRowHeights(0, 2 * grdPayment->fontMetrics().height() + 6);
    grdPayment->setMinimumHeight(160);
    pl->addWidget(grdPayment);
    outer->addWidget(pay, 1);
    resize(720, 760);

    // Created after the widgets because its hook calls showEngine, which touches all of them.
    engine_ = std::make_unique<BondQueryEngine>(
        deskFrame(), BondQueryHooks{[this] { showEngine(); }}, QueryTimeOutSeconds());
    connect(btnQuery, &QPushButton::clicked, this,
            [this] { guarded("btnQueryClick", [this] { btnQueryClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { guarded("btnPrintClick", [this] { btnPrintClick(); }); });

    // If InitForm fails, the window keeps an empty bond combo and no view is shown.
    if (!InitForm())
        return;
    for (const std::string &id : BondQueryEngine::BondItems())
        cboBrokerID->addItem(fromBig5(id));
    showEngine();
}

TFrmBondQuery::~TFrmBondQuery() = default;

void TFrmBondQuery::btnQueryClick()
{
    // The combo's current text is passed to the engine as Big5.
    engine_->btnQueryClick(toBig5(cboBrokerID->currentText()));
}

void TFrmBondQuery::btnPrintClick()
{
    PrintLines(engine_->printLines());
}

void TFrmBondQuery::showEngine()
{
    const BondView &v = engine_->view();
    labels.show(v.labels);
    for (auto &f : flags)
        f.second->setChecked(v.checked(f.first));
    const char *const titles[4] = {"No.", "日期", "利息/\r\n本金", "金額"};
    // Title row and one empty row until a file draws its payments.
    const int rows = v.gridDrawn ? int(v.payments.size()) : 1;
    // Example: a drawn file with 8 payments gives 9 rows. A drawn file with none gives only the
    // title row. Before any drawing there are 2 rows, the title and one blank row filled from a
    // default BondPayment.
    grdPayment->SetRowCount(1 + rows);
    for (int c = 0; c < 4; ++c)
        grdPayment->SetCells(c, 0, big5(titles[c]));
    for (int r = 0; r < rows; ++r) {
        const BondPayment p = size_t(r) < v.payments.size() ? v.payments[size_t(r)] : BondPayment();
        grdPayment->SetCells(0, r + 1, p.no);
        grdPayment->SetCells(1, r + 1, p.date);
        grdPayment->SetCells(2, r + 1, p.kind);
        grdPayment->SetCells(3, r + 1, p.amount);
    }
    if (v.gridDrawn && !v.payments.empty())
        grdPayment->SetTopRow(std::max(1, grdPayment->RowCount() - 5));
    // inputsEnabled governs both the bond combo and the query button, while printing has its own
    // flag.
    cboBrokerID->setEnabled(engine_->inputsEnabled());
    btnQuery->setEnabled(engine_->inputsEnabled());
    btnPrint->setEnabled(engine_->printEnabled());
    // A long name widens its row; the window grows rather than cut it.
    fitFrameToContents();
}

} // namespace korz
