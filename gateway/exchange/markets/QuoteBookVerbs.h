// The control commands of a desk's quote books, with which tests and the demo
// play the desk's other dealers; their names carry the desk's prefix (FRA
// "fra-", IRS "irs-", bond forward "for-", bond option "opt-") and its key
// words; a desk without rate indexes names none (for-quote FIRM BOND TENOR
// B|S QTY YIELD [N]); the book command names the key parts without values of
// their own and shows every value of the others (a bond option's strikes, as
// its market lists them):
//   PREFIXquote FIRM INDEX KEY... B|S QTY RATE [N]
//                                another dealer's quote (named with N);
//                                answers its ticket in the book
//   PREFIXtrade TICKET QTY [TAKER]
//                                another dealer trades on the quote with that
//                                book ticket (TAKER: a logged-in user, who
//                                gets the deal too, or a firm code, which
//                                deals as its trader of the desk)
//   PREFIXbook INDEX KEY...      the books of the key, buy and sell (IRS: the
//                                tenor's books of both quote sets)
//   PREFIXflood COUNT FIRM INDEX [all]
//                                COUNT changes of the firm's quotes in the
//                                index's books, over their keys and both
//                                sides (two quotes a side, then the oldest
//                                moves), each broadcast as the desk's book
//                                change to every logged-in user; with "all"
//                                over every key of the desk's market (every
//                                contract, tenor and quote set, bond and
//                                term, option series), books or none
//   PREFIXclear                  every book of the desk emptied (0590 with
//                                the desk's digit to everyone)
#ifndef KORZGW_QUOTEBOOKVERBS_H
#define KORZGW_QUOTEBOOKVERBS_H

#include "exchange/ControlVerbs.h"
#include "exchange/markets/QuoteDesk.h"

#include <sstream>
#include <string>
#include <vector>

namespace korzgw
{

class QuoteMarket;

class QuoteBookVerbs : public ControlVerbs
{
  public:
    // The desk table must outlive this object.
    explicit QuoteBookVerbs(const QuoteDesk &desk) : desk_(desk) {}

    // The books the commands act on (without them they answer ERR); they
    // must outlive this object.
    void setMarket(QuoteMarket &market) { market_ = &market; }

    std::vector<std::string> verbs() const override;
    bool owns(const std::string &verb) const override;
    std::string usage(const std::string &verb) const override;
    std::string run(const std::string &verb, std::istringstream &args,
                    const Deliver &deliver) override;

  private:
    std::string quote(const std::string &verb, std::istringstream &in, const Deliver &deliver);
    std::string flood(const std::string &verb, std::istringstream &in, const Deliver &deliver);

    const QuoteDesk &desk_;
    QuoteMarket *market_ = nullptr;
};

} // namespace korzgw

#endif
