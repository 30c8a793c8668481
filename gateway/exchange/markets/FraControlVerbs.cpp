/*
 * Joins the FRA desk's quote book commands and its inquiry commands into one set. verbs lists the
 * book verbs and then the inquiry verbs. usage and run send a verb the inquiry set owns there, and
 * every other verb to the books, which answer ERR until setFraMarket is called.
 */
#include "exchange/markets/FraControlVerbs.h"

#include "exchange/markets/FraDesk.h"
#include "exchange/markets/QuoteMarket.h"

namespace korzgw
{

FraControlVerbs::FraControlVerbs(ExchangeLogic &logic)
    : books_(kFraDesk), inquiries_(logic, kFraInquiryDesk)
{
}

void FraControlVerbs::setFraMarket(QuoteMarket &fra)
{
    fra_ = &fra;
    books_.setMarket(fra);
}

std::vector<std::string> FraControlVerbs::verbs() const
{
    std::vector<std::string> all = books_.verbs();
    for (const std::string &v : inquiries_.verbs())
        all.push_back(v);
    return all;
}

bool FraControlVerbs::owns(const std::string &verb) const
{
    // Every verb that starts with "fra-" is claimed, the inquiry verbs included; the split between
    // the two sets is made in usage and run.
    return verb.compare(0, 4, "fra-") == 0;
}

std::string FraControlVerbs::usage(const std::string &verb) const
{
    return inquiries_.owns(verb) ? inquiries_.usage(verb) : books_.usage(verb);
}

std::string FraControlVerbs::run(const std::string &verb, std::istringstream &args,
                                 const Deliver &deliver)
{
    if (inquiries_.owns(verb))
        return inquiries_.run(verb, args, deliver);
    return bookCommand(verb, args, deliver);
}

std::string FraControlVerbs::bookCommand(const std::string &command, std::istringstream &in,
                                         const Deliver &deliver)
{
    if (!fra_)
        return "ERR no FRA market";
    return books_.run(command, in, deliver);
}

} // namespace korzgw
