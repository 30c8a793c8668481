#pragma once
// The bond option market board: the traded volatilities of every series
// (bond, term and strike rate) in a call and a put group, each group's
// columns hidden and shown by its caption-bar button, a bond found by the
// search box, the detail of one series and side with its deals of the day,
// and the save as CSV opened in the spreadsheet program.
#include "desks/common/TDeskMarketForm.h"

namespace korz
{

class TfrmOptMarket : public TDeskMarketForm
{
    Q_OBJECT
  public:
    explicit TfrmOptMarket(QWidget *parent = nullptr);

    // Published handlers: "Call明細" and "Put明細".
    void btnCallClick() { btnDetailClick(0); }
    void btnPutClick() { btnDetailClick(1); }

    TColorButton *btnCall, *btnPut;
    TWidget *wdgC, *wdgP;
};

} // namespace korz
