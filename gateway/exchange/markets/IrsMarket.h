// The IRS market of korzgw's exchange logic: the shared quote books on the
// IRS desk's table (2001-2003, 2201 and 2221, the book broadcast 0533, the
// deal notice 2220), whose deals go into the day's deals (each party's IRS
// deal line, the quota of the tenor's band, 0542); the IRS market board
// follows them through the deal listener. A book's instrument is the tenor
// and the quote set ("0203").
#ifndef KORZGW_IRSMARKET_H
#define KORZGW_IRSMARKET_H

#include "exchange/markets/DealFile.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/QuoteMarket.h"

namespace korzgw
{

class IrsMarket : public QuoteMarket
{
  public:
    // The deals must outlive the market.
    IrsMarket(ExchangeLogic &logic, DealFile &deals);

  protected:
    // A deal on the books: each party's IRS deal of the day (0542).
    int dealMade(const Key &key, const BookQuote &q, int quantity, const Taker &taker,
                 const std::string &time, std::vector<Envelope> &out) override;
    bool mayDeal() const override { return deals_.hasNumberLeft(); }

  private:
    DealFile &deals_;
};

} // namespace korzgw

#endif
