#include "exchange/markets/FraControlVerbs.h"

#include "exchange/markets/FraDesk.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/NumberText.h"

namespace korzgw
{

namespace
{

const char *const kBookVerbs[] = {"fra-quote", "fra-trade", "fra-book", "fra-flood", "fra-clear"};

} // namespace

FraControlVerbs::FraControlVerbs(ExchangeLogic &logic)
    : logic_(logic), books_(kFraDesk), inquiries_(logic, kFraDesk.verbPrefix)
{
}

void FraControlVerbs::setFraMarket(QuoteMarket &fra)
{
    fra_ = &fra;
    books_.setMarket(fra);
}

std::vector<std::string> FraControlVerbs::verbs() const
{
    std::vector<std::string> all;
    for (const char *v : kBookVerbs)
        all.push_back(v);
    for (const std::string &v : inquiries_.verbs())
        all.push_back(v);
    return all;
}

bool FraControlVerbs::owns(const std::string &verb) const
{
    return verb.compare(0, 4, "fra-") == 0;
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
    if (command == "fra-flood")
        return flood(in, deliver);
    return books_.run(command, in, deliver);
}

std::string FraControlVerbs::flood(std::istringstream &in, const Deliver &deliver)
{
    // As fast as korzgw can: each change goes out as it is made, so a large
    // COUNT would pile up in the sockets of a slow client; the caller sends
    // batches.
    const char *const usage = "ERR usage: fra-flood COUNT FIRM INDEX (1 to 10000 changes)";
    std::string countText, firm, index, extra;
    in >> countText >> firm >> index >> extra;
    long long count = 0;
    if (!readNumber(countText, 0, 1, 10000, count) || firm.empty() || index.size() != 2 ||
        !extra.empty())
        return usage;
    std::vector<Envelope> out;
    std::string error;
    if (!fra_->flood(firm, index, int(count), out, error)) {
        // The changes made before it stopped go out all the same.
        deliver(out);
        return "ERR " + error;
    }
    return deliver(out) ? "OK " + std::to_string(count) : "ERR not sent";
}

} // namespace korzgw
