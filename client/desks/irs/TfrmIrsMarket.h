#pragma once
// The IRS market board: the traded prices of every rate index and tenor in
// its two quote sets (3億 and 5億), each set's columns hidden and shown by its
// caption-bar button, the detail of one tenor and quote set with its deals of
// the day, and the save as CSV opened in the spreadsheet program.
#include "desks/common/TDeskMarketForm.h"

namespace korz
{

class TfrmIrsMarket : public TDeskMarketForm
{
    Q_OBJECT
  public:
    explicit TfrmIrsMarket(QWidget *parent = nullptr);

    // Published handlers.
    void btn3Click() { btnDetailClick(0); }
    void btn5Click() { btnDetailClick(1); }
    void btnPAllClick() { btnAllClick(); }

    TColorButton *btn3, *btn5;
    TWidget *wdg1, *wdg5;
};

} // namespace korz
