#pragma once
// The bond query window: a bond of the bond option product list, its master
// data and payment schedule from the host's bond file, and its print sheet.
#include "admin/QueryLabels.h"
#include "admin/engine/BondQueryEngine.h"
#include "desks/common/frame/TDeskForm.h"

#include <map>
#include <memory>

class QAbstractButton;
class QComboBox;
class QPushButton;

namespace korz
{

class TRCGrid;

class TFrmBondQuery : public TDeskForm
{
    Q_OBJECT
  public:
    explicit TFrmBondQuery(QWidget *parent = nullptr);
    ~TFrmBondQuery() override;

    BondQueryEngine &engine() { return *engine_; }

    // Published handlers.
    void btnQueryClick();
    void btnPrintClick();
    void TimerTimer() { engine_->TimerTimer(); }

    QComboBox *cboBrokerID;
    QPushButton *btnQuery, *btnPrint;
    QueryLabels labels;
    std::map<std::string, QAbstractButton *> flags; // chk... and rdo...
    TRCGrid *grdPayment;

  protected:
    // Closing frees the window (an MDI child would only be minimised).
    void DeskFormClose(CloseAction &action) override { action = CloseAction::Free; }
    void StopTimers() override { engine_->StopTimers(); }

  private:
    void showEngine();
    std::unique_ptr<BondQueryEngine> engine_;
};

} // namespace korz
