#pragma once
// The trade confirmation dialog of a desk on the screen: a stay-on-top
// window (not an MDI child) that shows the quote, takes the password and the
// quantity (or shows the amount of the quote set, in the twins' form) and
// shows the engine's state (engine/TradeConfirmEngine). A desk's dialog
// (TFraConTrdFrm, TIrsConTrdFrm) gives it the desk's profile.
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

class DialogCaption;

class TDeskTradeConfirmForm : public TDeskForm
{
    Q_OBJECT
  public:
    TDeskTradeConfirmForm(const TradeConfirmProfile &profile, QWidget *parent = nullptr);
    ~TDeskTradeConfirmForm() override;

    TradeConfirmEngine &engine() { return *engine_; }
    // What the trade window sets before it shows the dialog (an empty
    // caption keeps the dialog's own).
    void HandOver(const TradeConfirmHandOver &h, bool buyQuote, const QString &caption);

    void BtnOKClick();
    void BtnCancelClick();
    std::intptr_t handleMessage(const WindowMessage &m) override;

    QLabel *LabBond_Id;
    QLabel *LabBuySale;
    QLabel *LabBuyBroker;
    QLabel *LabRate;
    // The quantity (FRA's form), or the amount of the quote set (the twins'
    // form): the other's widgets are null.
    QLabel *lblQty = nullptr;
    QLabel *lblMaxQty = nullptr;
    QSpinBox *edtQty = nullptr;
    QLabel *lbAmount = nullptr;
    // The kind row, where the form has one (the option's call or put).
    QLabel *lblRight = nullptr;
    QLineEdit *txtPassword;
    QPushButton *BtnOK;
    QPushButton *BtnCancel;
    QCheckBox *CBPassword;
    QLabel *StatusBar1[3];
    // The title bar the dialog shows in place of the window manager's.
    DialogCaption *CaptionBar = nullptr;

  protected:
    bool DeskFormCloseQuery() override;
    void DeskFormClose(CloseAction &action) override;
    void StopTimers() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

  private:
    void refresh();

    std::unique_ptr<TradeConfirmEngine> engine_;
};

} // namespace korz
