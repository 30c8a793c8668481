// The FRA desk's inquiries: the shared inquiries on FRA's table (1101 ...
// 1119, the deal notice 1220), their deals made off the FRA books (the
// contract's market 0516 and each party's own deal 0522).
#ifndef KORZGW_FRAINQUIRIES_H
#define KORZGW_FRAINQUIRIES_H

#include "exchange/markets/DeskInquiries.h"

namespace korzgw
{

class FraMarket;

class FraInquiries : public DeskInquiries
{
  public:
    // The deals go into the market's day (0522 and its deal numbers).
    FraInquiries(ExchangeLogic &logic, FraMarket &market);

  protected:
    void dealt(const DeskInquiry &inq, const InquiryQuote &q, const DealParty &quoter,
               const DealParty &taker, std::vector<Envelope> &out) override;
    bool mayDeal() const override;

  private:
    FraMarket &fra_;
};

} // namespace korzgw

#endif
