#pragma once
// The deal query window of the desks: the firm and trader selectors, the
// query, sort, print and copy buttons, the totals with the trader's limit and
// the trade date, the shown grid and the information line. It shows the
// engine (engine/DealQueryEngine) and forwards the input; each desk's window
// is this with its profile and caption.
#include "desks/common/engine/DealQueryEngine.h"
#include "desks/common/frame/TDeskForm.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace korz
{

class TRoseColoredGrid;

class TDeskDealQueryForm : public TDeskForm
{
    Q_OBJECT
  public:
    // tag: the window's, from the main window's menu table.
    TDeskDealQueryForm(const DealQueryProfile &profile, int tag, const QString &caption,
                       QWidget *parent = nullptr);
    ~TDeskDealQueryForm() override;

    DealQueryEngine &engine() { return *engine_; }

    // Published handlers.
    void cmdQueryClick() { engine_->cmdQueryClick(); }
    void BtnSortClick() { engine_->BtnSortClick(); }
    void BtnPrnClick() { engine_->BtnPrnClick(); }
    void BtnCopyClick();
    void cboBrokerNameChange(int index) { engine_->BrokerChanged(index); }
    void cboTraderNameChange(int index) { engine_->TraderChanged(index); }
    void cboQuotaChange(int index) { engine_->QuotaChanged(index); }
    void tmrInizTimer() { engine_->traderListWait().tick(); }
    void tmrTimeOutTimer() { engine_->queryWait().tick(); }
    void ShowGridMouseDown(int col, int row);

    QComboBox *cboBrokerName;
    QComboBox *cboTraderName;
    QPushButton *cmdQuery, *BtnSort, *BtnPrn, *BtnCopy;
    QLineEdit *totals[4]; // buy, sell, sum, difference
    // The trader's limit: a label, or (profiles with quota lines) the
    // drop-down of his limits per tenor; the other one is null.
    QLabel *lblLimit = nullptr;
    QComboBox *cboQuota = nullptr;
    // The profile's column sum ("Delta加總"); null without one.
    QLabel *lblDelta = nullptr;
    // The right-click menu of items that do nothing; null without them.
    QMenu *pmIdle = nullptr;
    QLabel *lblTradeDate;
    QLabel *pnlInfo;
    TRoseColoredGrid *ShowGrid;

  protected:
    void DeskFormClose(CloseAction &action) override { action = CloseAction::Free; }
    void StopTimers() override { engine_->Stop(); }

  private:
    void refresh();
    // The shown table's changes into the grid: filled and sized anew, or
    // the rows placed since the last look. True when the window was fitted.
    bool showRows(const DealQueryEngine::Table &shown);
    bool askSort(std::string &spec);
    void fitClientWidth();

    const DealQueryProfile &profile_;
    std::unique_ptr<DealQueryEngine> engine_;
    bool refreshing_ = false;
    // The grid had more rows than it shows when the window was last fitted.
    bool scrolls_ = false;
};

} // namespace korz
