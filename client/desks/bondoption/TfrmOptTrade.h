#pragma once
// The bond option trade window: the best quote of every option of a term, or
// of one bond's strikes, or six levels of one option, chosen in the panel's
// bond, strike and term combos; a double click trades on a call or put quote
// through the confirmation dialog (TOptConTrdFrm). The desks' trade board
// with the bond option profile; WidgetCall and WidgetPut1, on the caption
// bar, hide the call's or the put's columns, WidgetHeight fits the height.
#include "desks/common/TDeskTradeForm.h"

namespace korz
{

class TfrmOptTrade : public TDeskTradeForm
{
    Q_OBJECT
  public:
    explicit TfrmOptTrade(QWidget *parent = nullptr);

    TWidget *WidgetCall;
    TWidget *WidgetPut1;
    TWidget *WidgetHeight;

  protected:
    TDeskTradeConfirmForm *newDialog() override;
};

} // namespace korz
