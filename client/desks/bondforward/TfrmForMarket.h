#pragma once
// The bond forward market board: the traded yields of every bond in its four
// terms of one to four weeks, each term's columns hidden and shown by its
// caption-bar button, a bond found by the search box, the detail of one bond
// and term with its deals of the day, and the save as CSV opened in the
// spreadsheet program.
#include "desks/common/TDeskMarketForm.h"

namespace korz
{

class TfrmForMarket : public TDeskMarketForm
{
    Q_OBJECT
  public:
    explicit TfrmForMarket(QWidget *parent = nullptr);

    // Published handlers: "1週明細" to "4週明細".
    void btn1Click() { btnDetailClick(0); }
    void btn2Click() { btnDetailClick(1); }
    void btn3Click() { btnDetailClick(2); }
    void btn4Click() { btnDetailClick(3); }

    TColorButton *btn1, *btn2, *btn3, *btn4;
    TWidget *wdg01, *wdg02, *wdg03, *wdg04;
};

} // namespace korz
