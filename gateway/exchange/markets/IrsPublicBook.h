// The IRS public quote book: the market's public prices, apart from the
// dealers' books. Per rate index, tenor, quote set ("03" 3億, "05" 5億) and
// side it holds up to nine prices, best first. It starts from the sample
// market's public quotes (IRSPUB), is the public quote file the main window
// fetches at login (0544 / 0545), and its control command replaces a side
// and tells every logged-in user (0543):
//   irs-public INDEX TENOR SET B|S PRICE...
//       INDEX and TENOR of the IRS market, SET 03 or 05, at most nine
//       prices (1.5 or 001.5000); none empties the side
#ifndef KORZGW_IRSPUBLICBOOK_H
#define KORZGW_IRSPUBLICBOOK_H

#include "exchange/ControlVerbs.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/QuoteDesk.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace korzgw
{

class IrsPublicBook : public ControlVerbs
{
  public:
    // The desk table (the IRS desk's) must outlive this object.
    IrsPublicBook(ExchangeLogic &logic, const QuoteDesk &desk);

    // The book from a public quote file (rate index, tenor, quote set, buy
    // price and sell price per line, one line per level); false with a
    // reason for a line it cannot read.
    bool load(const std::string &publicFile, std::string &error);
    // The book is kept in the day store (section "irs-public") from now on,
    // so that a restart on the same day has the prices the command set.
    void keepDay();
    // The public quote file of the book as it is now.
    std::string quoteFile() const;
    // The side's prices replaced (each a number below 1000) and 0543 to
    // every logged-in user; false with the reason, nothing changed, for an
    // index or tenor the IRS market lacks, another set or side, more than
    // nine prices or one that is no number.
    bool set(const std::string &index, const std::string &tenor, const std::string &set,
             const std::string &side, const std::vector<std::string> &prices,
             std::vector<Envelope> &out, std::string &error);
    // The side's prices as the file and 0543 carry them (tests).
    std::vector<std::string> prices(const std::string &index, const std::string &tenor,
                                    const std::string &set, char side) const;

    std::vector<std::string> verbs() const override;
    bool owns(const std::string &verb) const override;
    std::string usage(const std::string &verb) const override;
    std::string run(const std::string &verb, std::istringstream &args,
                    const Deliver &deliver) override;

  private:
    // Where the fields of 0543 lie, resolved by name when the book is made.
    struct Fields {
        Fields(RecordFields &f, const QuoteDesk &d);
        RecordShape record;
        FieldSpot product, tenor, set, side, index, count, price;
        size_t priceWidth;
        // A line of the public quote file: the book's key and a buy and a
        // sell price at one depth.
        size_t line;
        FieldSpot lineIndex, lineTenor, lineSet, buy, sell;
    };
    // A price as the book keeps it ("001.5000"); false for a text that is no
    // number below 1000.
    bool priceText(const std::string &typed, std::string &text) const;
    // A side's entry in the day store: rate index, the desk's key parts,
    // side, then the prices.
    DayStore::Entry dayEntry(const QuoteBookKey &key, const std::vector<std::string> &prices) const;

    ExchangeLogic &logic_;
    const QuoteDesk &desk_;
    const Fields f_;
    std::map<QuoteBookKey, std::vector<std::string>> books_;
};

} // namespace korzgw

#endif
