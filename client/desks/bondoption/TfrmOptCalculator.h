#pragma once
// The bond option calculator: a bond's rates from the host, call and put
// premiums at up to three strikes, and the implied volatility of a premium.
// The window stays on top of the main window; its engine does the work.
#include "desks/bondoption/engine/OptCalculatorEngine.h"
#include "desks/common/frame/TDeskForm.h"

#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace korz
{

class CurrencyEdit;
class DatePicker;

class TfrmOptCalculator : public TDeskForm
{
    Q_OBJECT
  public:
    explicit TfrmOptCalculator(QWidget *parent = nullptr);
    ~TfrmOptCalculator() override;

    OptCalculatorEngine &engine() { return *engine_; }

    // Published handlers.
    void btnCalculatorClick();
    void cmbBondIDExit();
    void cleanBtn1Click();
    void cleanBtn2Click();
    void TimerTimer() { engine_->TimerTimer(); }

    QComboBox *cmbBondID;
    QLabel *lblHint;
    DatePicker *dTrade, *dSettle;
    CurrencyEdit *edtNoRisk, *edtRate, *edtVolatility, *StrikeRateEdit;
    QPushButton *btnCalculator, *cleanBtn1, *cleanBtn2;
    QLabel *lblDate1, *lblDate2, *ImpliedVolatilityLabel;
    QTabWidget *PageControl1;
    std::array<QLineEdit *, 3> strikeEdits;
    std::array<QLabel *, 3> lblC, lblP;
    QRadioButton *rdoCall, *rdoPut;
    QLineEdit *PremiumEdit;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void DeskFormClose(CloseAction &action) override { action = CloseAction::Free; }
    void StopTimers() override { engine_->StopTimers(); }

  private:
    void showEngine();
    bool premiumKey(QKeyEvent *key);
    QWidget *nextOnEnter(QObject *from) const;
    std::unique_ptr<OptCalculatorEngine> engine_;
};

} // namespace korz
