#include "exchange/markets/IrsMarket.h"

#include <cstdlib>

namespace korzgw
{

namespace irsmarket
{

// The instrument of an IRS book: the tenor in years, then the quote set.
const size_t kTenorWidth = 2;

} // namespace irsmarket

IrsMarket::IrsMarket(ExchangeLogic &logic, DealFile &deals)
    : QuoteMarket(logic, kIrsDesk), deals_(deals)
{
}

void IrsMarket::dealMade(const Key &key, const BookQuote &q, int quantity, const Taker &taker,
                         const std::string &time, std::vector<Envelope> &out)
{
    IrsDeal d;
    d.index = key.index;
    d.tenor = key.instrument.substr(0, irsmarket::kTenorWidth) + "00";
    d.maturity = DealFile::irsMaturity(logic_.today(), d.tenor);
    d.rate = q.rate;
    d.notional =
        double(quantity) * std::atoi(key.instrument.substr(irsmarket::kTenorWidth).c_str());
    d.time = time;
    // The quote's owner buys on a buy quote; the taker does the opposite.
    const std::string shownFirm = q.anonymous ? std::string("XXXX") : q.firm;
    const DealParty owner{q.user, q.firm, q.user.empty() ? q.bookTicket : q.ticket, shownFirm,
                          q.bookTicket};
    const DealParty takerParty{taker.user, taker.firm, taker.ticket, taker.firm};
    d.buyer = key.side == 'B' ? owner : takerParty;
    d.seller = key.side == 'B' ? takerParty : owner;
    std::string error;
    // The books have dealt already: a deal the day cannot keep is logged.
    if (!deals_.irsDealMade(d, key.side != 'B', out, error) && log_)
        log_("IRS deal " + key.index + " " + key.instrument + " not kept: " + error);
}

} // namespace korzgw
