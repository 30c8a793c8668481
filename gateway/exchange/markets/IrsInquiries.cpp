/*
 * Turns a dealt answer to an IRS desk inquiry into a deal in the day's deal file. The quoter and
 * the taker become buyer or seller according to the quote's side, and dealing is allowed only
 * while the deal file has numbers left.
 */
#include "exchange/markets/IrsInquiries.h"

#include "exchange/markets/DealFile.h"
#include "exchange/markets/IrsDesk.h"
#include "stores/GatewayText.h"

#include <cstdlib>

namespace korzgw
{

IrsInquiries::IrsInquiries(ExchangeLogic &logic, QuoteMarket &irs, DealFile &deals)
    : DeskInquiries(logic, kIrsInquiryDesk, irs), deals_(deals)
{
}

std::string IrsInquiries::maturity(const LocalTime &today, const std::string &tenor)
{
    // Zero-padding the year, month and day to four, two and two digits gives irsMaturity a
    // yyyymmdd text.
    return irsMaturity(
        zeroPadded(today.year, 4) + zeroPadded(today.month, 2) + zeroPadded(today.day, 2), tenor);
}

void IrsInquiries::dealt(const DeskInquiry &inq, const InquiryQuote &q, const DealParty &quoter,
                         const DealParty &taker, std::vector<Envelope> &out)
{
    // No quote set: the inquiry's tenor of years and months and its amount.
    Deal d;
    d.index = inq.index;
    d.key = {inq.contract, std::string()};
    d.rate = q.rate;
    // strtod yields 0 for an amount that does not start with a number.
    d.quantity = std::strtod(q.amount.c_str(), nullptr);
    d.date = logic_.today();
    d.time = logic_.hhmmss();
    // The quoter buys on a buy quote.
    d.buyer = q.side == 'B' ? quoter : taker;
    d.seller = q.side == 'B' ? taker : quoter;
    deals_.dealMade(kIrsDeals, d, q.side != 'B', out);
}

bool IrsInquiries::mayDeal() const
{
    return deals_.hasNumberLeft();
}

} // namespace korzgw
