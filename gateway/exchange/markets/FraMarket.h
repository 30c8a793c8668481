// The FRA market of korzgw's exchange logic: the shared quote books on the FRA
// desk's table (1001-1003 answered with 1020, the book broadcast 0513, 0590
// "1", the trade window's 1201 and 1221, the deal notice 1220), and what the
// FRA desk adds to them: the day's deals every FRA deal goes to (FraTrading.cpp)
// and the market board they report to. The sample market's FRA quotes are
// its first books, the day before's deals the board's closes.
#ifndef KORZGW_FRAMARKET_H
#define KORZGW_FRAMARKET_H

#include "exchange/markets/DealFile.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/MarketBoard.h"
#include "exchange/markets/QuoteMarket.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korzgw
{

using FraQuote = BookQuote;

class FraMarket : public QuoteMarket
{
  public:
    explicit FraMarket(ExchangeLogic &logic);

    // The market's quotes from an all-quotes file (rate index 2, contract 4,
    // buy entry 20, sell entry 20 per line) and the board's closes from the
    // day before's deals (time 6, ticket 5, buyer 4, seller 4, instrument 12,
    // rate 8, quantity 3). False with a reason for a line it cannot read.
    bool load(const std::string &quoteFile, const std::string &previousDeals, std::string &error);

    // Where the deals go (korzgw's day of deals, which the board reads too);
    // without it the market keeps its own.
    void useDeals(DealFile &deals);
    // Every deal of the FRA market goes through here, those of the other
    // ways of trading too.
    DealFile &deals() { return *deals_; }

    // A deal made outside the books (on an inquiry's quote): the day's market
    // of the contract (0516 to every logged-in user) and each party's own deal
    // (0522). The quoter buys on a buy quote; notional in 億.
    void offBookDeal(const std::string &index, const std::string &contract, char quoteSide,
                     long long rate, double notional, const DealParty &quoter,
                     const DealParty &taker, std::vector<Envelope> &out);

    // The day's traded prices, which every deal reports to (0514-0518).
    MarketBoard &board() { return board_; }

  protected:
    // A deal on the books: each party's deal of the day (0522), then, after
    // the side's 0513, the contract's market (0516).
    int dealMade(const Key &key, const BookQuote &q, int quantity, const Taker &taker,
                 const std::string &time, std::vector<Envelope> &out) override;
    void dealShown(const Key &key, std::vector<Envelope> &out) override;
    bool mayDeal() const override { return deals_->hasNumberLeft(); }
    // The contract's last deal of the day, else the day before's close.
    bool lastRate(const Key &key, long long &rate) const override;

  private:
    MarketBoard board_;
    std::unique_ptr<DealFile> ownDeals_;
    DealFile *deals_ = nullptr;
};

} // namespace korzgw

#endif
