/*
 * Runs the strikes command. It reads a bond, a Y or N tradable flag and any number of strike
 * rates, and passes them to the market's setStrikes. It then delivers the envelopes that call made
 * and answers the number of quotes withdrawn.
 */
#include "exchange/markets/OptStrikeVerbs.h"

#include "exchange/markets/OptMarket.h"

namespace korzgw
{

std::string OptStrikeVerbs::run(const std::string &, std::istringstream &args,
                                const Deliver &deliver)
{
    if (!market_)
        return "ERR no bond option market";
    std::string bond, flag, rate;
    args >> bond >> flag;
    std::vector<std::string> rates;
    while (args >> rate)
        rates.push_back(rate);
    if (bond.empty() || (flag != "Y" && flag != "N"))
        return refusal(verb_);
    std::vector<Envelope> out;
    std::string error;
    int withdrawn = 0;
    // An empty rate list is not refused here; only setStrikes judges the rates.
    if (!market_->setStrikes(bond, flag == "Y", rates, out, withdrawn, error))
        return "ERR " + error;
    // By this point setStrikes has already changed the books, so ERR not sent still follows a
    // changed list.
    if (!deliver(out))
        return "ERR not sent";
    return "OK " + std::to_string(withdrawn) + " quotes withdrawn";
}

} // namespace korzgw
