#pragma once
// The trade confirmation dialog of a desk on the screen: a stay-on-top
// window (not an MDI child) that shows the quote, takes the password and the
// quantity and shows the engine's state (engine/TradeConfirmEngine). A
// desk's dialog (TFraConTrdFrm) gives it the desk's profile.
#include "desks/common/engine/TradeConfirmEngine.h"
#include "desks/common/frame/TDeskForm.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace korz
{

class TDeskTradeConfirmForm : public TDeskForm
{
    Q_OBJECT
  public:
    TDeskTradeConfirmForm(const TradeConfirmProfile &profile, QWidget *parent = nullptr);
    ~TDeskTradeConfirmForm() override;

    TradeConfirmEngine &engine() { return *engine_; }
    // What the trade window sets before it shows the dialog.
    void HandOver(const TradeConfirmHandOver &h, bool buyQuote, const QString &caption);

    void BtnOKClick();
    void BtnCancelClick();
    std::intptr_t handleMessage(const WindowMessage &m) override;

    QLabel *LabBond_Id;
    QLabel *LabBuySale;
    QLabel *LabBuyBroker;
    QLabel *LabRate;
    QLabel *lblQty;
    QLabel *lblMaxQty;
    QLineEdit *txtPassword;
    QSpinBox *edtQty;
    QPushButton *BtnOK;
    QPushButton *BtnCancel;
    QCheckBox *CBPassword;
    QLabel *StatusBar1[3];

  protected:
    bool FormCloseQuery() override;
    void DeskFormClose(CloseAction &action) override;
    void StopTimers() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

  private:
    void refresh();

    std::unique_ptr<TradeConfirmEngine> engine_;
};

} // namespace korz
