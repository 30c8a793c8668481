#pragma once
// The bond forward trade window: the best quotes of every bond in the four
// tenors, or six price levels of one bond, and a double click that trades on
// a quote through the confirmation dialog (TForConTrdFrm). The desks' trade
// board with the bond forward profile; WidgetW1 to WidgetW4, on the caption
// bar, hide a tenor; Ctrl+W shows the work tables.
#include "desks/common/TDeskTradeForm.h"

namespace korz
{

class TfrmForTrade : public TDeskTradeForm
{
    Q_OBJECT
  public:
    explicit TfrmForTrade(QWidget *parent = nullptr);

    TWidget *WidgetW1;
    TWidget *WidgetW2;
    TWidget *WidgetW3;
    TWidget *WidgetW4;

  protected:
    TDeskTradeConfirmForm *newDialog() override;
};

} // namespace korz
