#pragma once
// The dealer query window: a dealer picked from the market's dealer list,
// its master data from the host's one reply.
#include "admin/QueryLabels.h"
#include "admin/engine/BrokerQueryEngine.h"
#include "desks/common/frame/TDeskForm.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QWidget;

namespace korz
{

class TColorButton;

class TFrmBrokerQuery : public TDeskForm
{
    Q_OBJECT
  public:
    explicit TFrmBrokerQuery(QWidget *parent = nullptr);
    ~TFrmBrokerQuery() override;

    BrokerQueryEngine &engine() { return *engine_; }

    // Published handlers.
    void btnQueryClick();
    void cboBrokerIDChange();
    // Enter in the combo: a typed firm code shows that firm.
    void cboBrokerIDEnter();
    void TimerTimer() { engine_->TimerTimer(); }

    QWidget *Panel1;
    QComboBox *cboBrokerID;
    TColorButton *btnQuery;
    QGroupBox *grp1, *grp2, *Grp3;
    std::map<std::string, QGroupBox *> productBoxes; // grpFRA ... grpOPT2
    QueryLabels labels;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Closing frees the window (an MDI child would only be minimised).
    void DeskFormClose(CloseAction &action) override { action = CloseAction::Free; }
    void StopTimers() override { engine_->StopTimers(); }

  private:
    std::vector<std::string> items_; // the combo's items (Big5)
    void showEngine();
    std::unique_ptr<BrokerQueryEngine> engine_;
};

} // namespace korz
