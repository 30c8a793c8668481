#include "exchange/markets/IrsInquiries.h"

#include "exchange/markets/DealFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace korzgw
{

IrsInquiries::IrsInquiries(ExchangeLogic &logic, QuoteMarket &irs, DealFile &deals)
    : DeskInquiries(logic, kIrsInquiryDesk, irs), deals_(deals)
{
}

std::string IrsInquiries::maturity(const LocalTime &today, const std::string &tenor)
{
    const int years = std::atoi(tenor.substr(0, 2).c_str());
    const int months = std::atoi(tenor.substr(2, 2).c_str());
    const int at = (today.month - 1) + years * 12 + months;
    const int year = today.year + at / 12, month = at % 12 + 1;
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", year % 10000, month,
                  std::min(today.day, last));
    return text;
}

void IrsInquiries::dealt(const DeskInquiry &inq, const InquiryQuote &q, const DealParty &quoter,
                         const DealParty &taker, std::vector<Envelope> &out)
{
    FraDeal d;
    d.index = inq.index;
    d.contract = inq.contract;
    d.rate = q.rate;
    d.quantity = std::strtod(q.amount.c_str(), nullptr);
    d.time = logic_.hhmmss();
    d.maturity = maturity(logic_.now(), inq.contract);
    // The quoter buys on a buy quote.
    d.buyer = q.side == 'B' ? quoter : taker;
    d.seller = q.side == 'B' ? taker : quoter;
    deals_.fraDealMade(d, q.side != 'B', out);
}

bool IrsInquiries::mayDeal() const
{
    return deals_.hasNumberLeft();
}

} // namespace korzgw
