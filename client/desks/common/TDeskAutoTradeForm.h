#pragma once
// The automatic trade window of the desks (hidden test menu): trades one unit
// on the first quote of the market's book at a set pace and counts what comes
// back. It shows the shared engine (engine/AutoTradeEngine); each desk's
// window is this with its profile.
#include "desks/common/engine/AutoTradeEngine.h"
#include "desks/common/frame/TDeskForm.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korz
{

class TDeskAutoTradeForm : public TDeskForm
{
    Q_OBJECT
  public:
    explicit TDeskAutoTradeForm(const AutoTradeProfile &profile, QWidget *parent = nullptr);
    ~TDeskAutoTradeForm() override;

    AutoTradeEngine &engine() { return *engine_; }

    // Published handlers.
    void Button1Click();
    void Button2Click() { engine_->Button2Click(); }
    void Button3Click() { engine_->Button3Click(); }
    void Timer1Timer() { engine_->Timer1Timer(); }

    QLineEdit *Edit1;
    QPushButton *Button1, *Button2, *Button3;
    QLabel *lblT01, *lblT02, *lblT02error, *lblT20, *lblT20error;
    QPlainTextEdit *Memo1;

  protected:
    void DeskFormClose(CloseAction &action) override { action = CloseAction::Free; }
    void StopTimers() override { engine_->FormClose(); }

  private:
    void ShowCounters();

    std::unique_ptr<AutoTradeEngine> engine_;
};

} // namespace korz
