#include "exchange/markets/FraMarket.h"

#include "stores/GatewayText.h"

#include <sstream>

namespace korzgw
{

FraMarket::TradeFields::TradeFields(RecordFields &f)
{
    const QuoteDesk &d = kFraDesk;
    trade = f.shape(d.trade);
    tradeFlag = f.spot(d.trade, "ResendFlag");
    tradeSeq = f.spot(d.trade, "SeqNo");
    tradeTicket = f.spot(d.trade, "TradeTicket");
    tradeQuote = f.spot(d.trade, "QuoteID");
    tradeRate = f.spot(d.trade, "Rate");
    tradeQty = f.spot(d.trade, "Quantity");
    tradeReply = f.shape(d.tradeReply);
    ackSeq = f.spot(d.tradeReply, "SeqNo");
    ackTicket = f.spot(d.tradeReply, "TradeTicket");
    ackBook = f.spot(d.tradeReply, "BookTicket");
    ackQuote = f.spot(d.tradeReply, "QuoteID");
    deleteGone = f.shape(d.deleteGone);
    goneBook = f.spot(d.deleteGone, "BookTicket");
    goneQuote = f.spot(d.deleteGone, "QuoteID");
}

FraMarket::FraMarket(ExchangeLogic &logic)
    : QuoteMarket(logic, kFraDesk), tf_(logic.fields()), board_(logic),
      ownDeals_(new DealFile(logic)), deals_(ownDeals_.get())
{
    board_.readDeals(*deals_);
}

void FraMarket::useDeals(DealFile &deals)
{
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

void FraMarket::install()
{
    QuoteMarket::install();
    installTrading();
    answered_.keepIn(logic_.dayStore(), "fra-book-resends");
}

bool FraMarket::lastRate(const Key &key, long long &rate) const
{
    return deals_->lastFraRate(key.index, key.instrument, rate) ||
           board_.previousClose(key.index, key.instrument, rate);
}

} // namespace korzgw
