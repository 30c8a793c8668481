#pragma once
// The business-day query window: a month of the trading or the settlement
// calendar, drawn as six weeks of day buttons from the host's file.
#include "admin/engine/OpenDateQueryEngine.h"
#include "desks/common/frame/TDeskForm.h"

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korz
{

class TfrmOpenDateQuery : public TDeskForm
{
    Q_OBJECT
  public:
    explicit TfrmOpenDateQuery(QWidget *parent = nullptr);
    ~TfrmOpenDateQuery() override;

    OpenDateQueryEngine &engine() { return *engine_; }

    // Published handlers.
    void btnQueryClick();
    void TimerTimer() { engine_->TimerTimer(); }

    QLineEdit *edtYear, *edtMonth;
    std::array<QRadioButton *, 2> rdgType;
    QPushButton *btnQuery;
    std::array<QPushButton *, 42> dayButtons; // btn0 .. btn41
    QLabel *panDate, *pnlInfomation;

  protected:
    // Enter in the year or the month moves on to the next input.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Closing frees the window (an MDI child would only be minimised).
    void DeskFormClose(CloseAction &action) override { action = CloseAction::Free; }
    void StopTimers() override { engine_->StopTimers(); }

  private:
    void showEngine();
    std::unique_ptr<OpenDateQueryEngine> engine_;
};

} // namespace korz
