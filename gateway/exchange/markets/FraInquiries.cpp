/*
 * Ties the shared inquiries to the FRA market: a dealt inquiry quote becomes an off-book FRA deal,
 * and dealing is allowed only while the market's deal file has numbers left.
 */
#include "exchange/markets/FraInquiries.h"

#include "exchange/markets/FraDesk.h"

#include "exchange/markets/FraMarket.h"

#include <cstdlib>

namespace korzgw
{

FraInquiries::FraInquiries(ExchangeLogic &logic, FraMarket &market)
    : DeskInquiries(logic, kFraInquiryDesk, market), fra_(market)
{
}

void FraInquiries::dealt(const DeskInquiry &inq, const InquiryQuote &q, const DealParty &quoter,
                         const DealParty &taker, std::vector<Envelope> &out)
{
    // Amount text that strtod cannot read becomes 0.
    fra_.offBookDeal(inq.index, inq.contract, q.side, q.rate,
                     std::strtod(q.amount.c_str(), nullptr), quoter, taker, out);
}

bool FraInquiries::mayDeal() const
{
    return fra_.deals().hasNumberLeft();
}

} // namespace korzgw
