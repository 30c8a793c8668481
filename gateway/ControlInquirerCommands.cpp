// The control commands that play the inquirer of an FRA inquiry: korzgw asks
// a user's firm for quotes and trades on the answer.
#include "ControlCommands.h"

#include "FraInquiries.h"

#include <cstdio>
#include <cstdlib>

namespace korzgw
{

bool ControlCommands::isInquirerCommand(const std::string &command)
{
    return command == "fra-ask" || command == "fra-take";
}

std::string ControlCommands::inquirerCommand(const std::string &command, std::istringstream &in)
{
    if (!inquiries_)
        return "ERR no FRA inquiries";
    std::string a, b, c, d, e, extra;
    in >> a >> b >> c >> d >> e >> extra;
    std::vector<Envelope> out;
    std::string error;
    if (command == "fra-take") {
        if (a.empty() || b.empty() || !c.empty())
            return "ERR usage: fra-take SERIAL TICKET";
        std::string trade;
        if (!inquiries_->houseTrade(a, b, trade, out, error))
            return "ERR " + error;
        deliver_(out);
        return "OK " + trade;
    }
    // fra-ask USER INDEX CONTRACT [AMOUNT [FIRM]]
    if (a.empty() || b.empty() || c.empty() || !extra.empty())
        return "ERR usage: fra-ask USER INDEX CONTRACT [AMOUNT [FIRM]]";
    const GatewayUser *user = logic_.data().findUser(a);
    if (!user)
        return "ERR unknown user " + a;
    std::string amount = "05.0";
    if (!d.empty()) {
        char *end = nullptr;
        const double v = std::strtod(d.c_str(), &end);
        char text[16] = "";
        if (end && *end == '\0' && v > 0 && v < 100)
            std::snprintf(text, sizeof text, "%04.1f", v);
        amount = text;
    }
    // By default the first other firm in the FRA market asks.
    std::string firm = e;
    for (const GatewayFirm &f : logic_.data().firms())
        if (firm.empty() && f.code != user->firm &&
            (std::strtoull(f.brokerType.c_str(), nullptr, 10) & (1ULL << 3)))
            firm = f.code;
    std::string serial;
    if (!inquiries_->houseInquiry(firm, user->firm, b, c, amount, serial, out, error))
        return "ERR " + error;
    deliver_(out);
    return "OK " + serial;
}

} // namespace korzgw
