#include "exchange/markets/IrsMarket.h"

namespace korzgw
{

namespace irsmarket
{

// The instrument of an IRS book: the tenor, then the quote set.
const size_t kTenorWidth = 2;

} // namespace irsmarket

IrsMarket::IrsMarket(ExchangeLogic &logic, DealFile &deals)
    : QuoteMarket(logic, kIrsDesk), deals_(deals)
{
}

int IrsMarket::dealMade(const Key &key, const BookQuote &q, int quantity, const Taker &taker,
                        const std::string &time, std::vector<Envelope> &out)
{
    IrsDeal d;
    d.index = key.index;
    d.tenor = key.instrument.substr(0, irsmarket::kTenorWidth);
    d.set = key.instrument.substr(irsmarket::kTenorWidth);
    d.rate = q.rate;
    d.units = quantity;
    d.date = logic_.today();
    d.time = time;
    // The quote's owner buys on a buy quote; the taker does the opposite.
    const std::string shownFirm = q.anonymous ? std::string("XXXX") : q.firm;
    const DealParty owner{q.user, q.firm, q.user.empty() ? q.bookTicket : q.ticket, shownFirm,
                          q.bookTicket};
    const DealParty takerParty{taker.user, taker.firm, taker.ticket, taker.firm};
    d.buyer = key.side == 'B' ? owner : takerParty;
    d.seller = key.side == 'B' ? takerParty : owner;
    return deals_.irsDealMade(d, key.side != 'B', out);
}

} // namespace korzgw
