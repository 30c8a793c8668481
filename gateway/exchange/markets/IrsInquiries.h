// The IRS desk's inquiries: the shared inquiries on IRS's table (2101 ...
// 2119, the deal notice 2220), an inquiry asking for a tenor of years and
// months. A deal on an answer is each party's own deal (0542) with the
// tenor, the amount as notional and the maturity from today and the tenor;
// it stays off the IRS board, whose rows are whole-year tenors and quote
// sets.
#ifndef KORZGW_IRSINQUIRIES_H
#define KORZGW_IRSINQUIRIES_H

#include "exchange/markets/DeskInquiries.h"

namespace korzgw
{

class DealFile;

class IrsInquiries : public DeskInquiries
{
  public:
    // The IRS market says who may trade; the deals get their numbers and go
    // to the parties through the day's deals.
    IrsInquiries(ExchangeLogic &logic, QuoteMarket &irs, DealFile &deals);

    // The maturity (yyyymmdd) of a tenor ("0206": 2 years 6 months) dealt
    // on this day; a day past the end of its month is the month's last.
    static std::string maturity(const LocalTime &today, const std::string &tenor);

  protected:
    void dealt(const DeskInquiry &inq, const InquiryQuote &q, const DealParty &quoter,
               const DealParty &taker, std::vector<Envelope> &out) override;
    bool mayDeal() const override;

  private:
    DealFile &deals_;
};

} // namespace korzgw

#endif
