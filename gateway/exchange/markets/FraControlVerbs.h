// The FRA market's control commands, with which tests and the demo play the
// other dealers of the FRA desk:
//   fra-quote FIRM INDEX CONTRACT B|S QTY RATE [N]
//                                another dealer's FRA quote (named with N);
//                                answers its ticket in the book
//   fra-trade TICKET QTY [TAKER] another dealer trades on the quote with that
//                                book ticket (TAKER: a logged-in user, who
//                                gets the deal too, or a firm code, which
//                                deals as its trader of the desk)
//   fra-book INDEX CONTRACT      the contract's FRA book, buy and sell
//   fra-flood COUNT FIRM INDEX [all]
//                                COUNT changes of the firm's quotes in the
//                                index's books (with "all" every contract of
//                                the market), each broadcast (0513)
//   fra-clear                    every FRA book emptied (0590 to everyone)
// and the inquiries' commands (InquiryVerbs.h): fra-inquiries, fra-answer,
// fra-withdraw, fra-decline, fra-refuse, fra-auto, fra-ask, fra-take.
#ifndef KORZGW_FRACONTROLVERBS_H
#define KORZGW_FRACONTROLVERBS_H

#include "exchange/ControlVerbs.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/InquiryVerbs.h"
#include "exchange/markets/QuoteBookVerbs.h"

#include <sstream>
#include <string>
#include <vector>

namespace korzgw
{

class DeskInquiries;
class QuoteMarket;

class FraControlVerbs : public ControlVerbs
{
  public:
    explicit FraControlVerbs(ExchangeLogic &logic);

    // The FRA books of the book commands (without them they answer ERR); it
    // must outlive this object.
    void setFraMarket(QuoteMarket &fra);
    // The FRA inquiries of the inquiry commands, likewise.
    void setFraInquiries(DeskInquiries &inquiries) { inquiries_.setInquiries(inquiries); }

    std::vector<std::string> verbs() const override;
    bool owns(const std::string &verb) const override;
    std::string usage(const std::string &verb) const override;
    std::string run(const std::string &verb, std::istringstream &args,
                    const Deliver &deliver) override;

  private:
    std::string bookCommand(const std::string &command, std::istringstream &in,
                            const Deliver &deliver);

    QuoteMarket *fra_ = nullptr;
    // fra-quote, fra-trade, fra-book, fra-flood and fra-clear: the quote
    // books' commands.
    QuoteBookVerbs books_;
    // The inquiries' commands.
    InquiryVerbs inquiries_;
};

} // namespace korzgw

#endif
