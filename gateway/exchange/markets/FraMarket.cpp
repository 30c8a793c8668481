/*
 * Runs FRA quote books on the shared QuoteMarket, sending each deal to a DealFile and reporting it
 * to a MarketBoard. The deal file is one the market owns, until useDeals points it at a shared
 * one; the board rereads deals whenever the file changes. load fills the books and takes the
 * previous day's closes. lastRate falls back from today's deals to those closes. Book deals and
 * off-book inquiry deals build the same FraDeal, and the quote's side decides which party buys.
 */
#include "exchange/markets/FraMarket.h"

#include "stores/GatewayText.h"

#include <sstream>

namespace korzgw
{

FraMarket::FraMarket(ExchangeLogic &logic)
    : QuoteMarket(logic, kFraDesk), board_(logic), ownDeals_(new DealFile(logic)),
      deals_(ownDeals_.get())
{
    board_.readDeals(*deals_);
}

void FraMarket::useDeals(DealFile &deals)
{
    // ownDeals_ stays allocated after the switch; only deals_ moves to the shared file.
    deals_ = &deals;
    board_.readDeals(deals);
}

bool FraMarket::load(const std::string &quoteFile, const std::string &previousDeals,
                     std::string &error)
{
    if (!loadQuotes(quoteFile, error))
        return false;
    // The day before's deals: their last rates are its closes.
    std::istringstream deals(previousDeals);
    std::string line;
    while (std::getline(deals, line)) {
        long long rate = 0;
        // time, ticket, buyer, seller, then the instrument: index and contract
        if (line.size() >= 42 && parseFraRate(line.substr(31, 8), rate))
            board_.setClose(line.substr(19, 2), line.substr(21, 4), rate);
    }
    return true;
}

bool FraMarket::lastRate(const Key &key, long long &rate) const
{
    // Today's last deal comes first. Without one, the previous day's close is used, and false
    // means neither exists.
    return deals_->lastFraRate(key.index, key.instrument, rate) ||
           board_.previousClose(key.index, key.instrument, rate);
}

int FraMarket::dealMade(const Key &key, const BookQuote &q, int quantity, const Taker &taker,
                        const std::string &time, std::vector<Envelope> &out)
{
    // The deal in each party's deals of the day.
    FraDeal d;
    d.index = key.index;
    d.contract = key.instrument;
    d.rate = q.rate;
    d.quantity = quantity;
    d.time = time;
    // The quote's owner buys on a buy quote; the taker does the opposite.
    const std::string shownFirm = q.anonymous ? std::string("XXXX") : q.firm;
    // A quote loaded from the quote file has no user, so its book ticket stands in as the dealer's
    // ticket.
    const DealParty owner{q.user, q.firm, q.user.empty() ? q.bookTicket : q.ticket, shownFirm,
                          q.bookTicket};
    const DealParty takerParty{taker.user, taker.firm, taker.ticket, taker.firm};
    d.buyer = key.side == 'B' ? owner : takerParty;
    d.seller = key.side == 'B' ? takerParty : owner;
    // The second argument is true when the quote was a sell, that is, when the taker bought.
    return deals_->fraDealMade(d, key.side != 'B', out);
}

void FraMarket::dealShown(const Key &key, std::vector<Envelope> &out)
{
    board_.dealt(key.index, key.instrument, out);
}

void FraMarket::offBookDeal(const std::string &index, const std::string &contract, char quoteSide,
                            long long rate, double notional, const DealParty &quoter,
                            const DealParty &taker, std::vector<Envelope> &out)
{
    FraDeal d;
    d.index = index;
    d.contract = contract;
    d.rate = rate;
    // The notional is a double stored into quantity.
    d.quantity = notional;
    d.time = logic_.hhmmss();
    // The quoter buys on a buy quote.
    d.buyer = quoteSide == 'B' ? quoter : taker;
    d.seller = quoteSide == 'B' ? taker : quoter;
    // The deal is recorded before the board reports it, so each party's 0522 comes ahead of the
    // contract's 0516 in out.
    deals_->fraDealMade(d, quoteSide != 'B', out);
    board_.dealt(index, contract, out);
}

} // namespace korzgw
