#include "exchange/markets/FraControlVerbs.h"

#include "exchange/markets/FraInquiries.h"
#include "exchange/markets/FraMarket.h"

#include <cstdio>
#include <cstdlib>

namespace korzgw
{

namespace
{

const char *const kBookVerbs[] = {"fra-quote", "fra-trade", "fra-book", "fra-flood", "fra-clear"};
// Playing the counterparty of an inquiry.
const char *const kInquiryVerbs[] = {"fra-inquiries", "fra-answer", "fra-withdraw",
                                     "fra-decline",   "fra-refuse", "fra-auto"};
// Playing the inquirer.
const char *const kInquirerVerbs[] = {"fra-ask", "fra-take"};

template <size_t N> bool among(const std::string &verb, const char *const (&verbs)[N])
{
    for (const char *v : verbs)
        if (verb == v)
            return true;
    return false;
}

bool typedRate(const std::string &text, long long &rate)
{
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || !end || *end != '\0' || value <= 0 || value >= 1000)
        return false;
    rate = static_cast<long long>(value * 10000 + 0.5);
    return true;
}

} // namespace

FraControlVerbs::FraControlVerbs(ExchangeLogic &logic) : logic_(logic), books_(kFraDesk) {}

void FraControlVerbs::setFraMarket(FraMarket &fra)
{
    fra_ = &fra;
    books_.setMarket(fra);
}

std::vector<std::string> FraControlVerbs::verbs() const
{
    std::vector<std::string> all;
    for (const char *v : kBookVerbs)
        all.push_back(v);
    for (const char *v : kInquiryVerbs)
        all.push_back(v);
    for (const char *v : kInquirerVerbs)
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
    if (among(verb, kInquiryVerbs))
        return inquiryCommand(verb, args, deliver);
    if (among(verb, kInquirerVerbs))
        return inquirerCommand(verb, args, deliver);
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
    int count = 0;
    if (!countText.empty() && countText.size() <= 5 &&
        countText.find_first_not_of("0123456789") == std::string::npos)
        count = std::stoi(countText);
    if (count < 1 || count > 10000 || firm.empty() || index.size() != 2 || !extra.empty())
        return usage;
    std::vector<Envelope> out;
    std::string error;
    if (!fra_->flood(firm, index, count, out, error)) {
        // The changes made before it stopped go out all the same.
        deliver(out);
        return "ERR " + error;
    }
    return deliver(out) ? "OK " + std::to_string(count) : "ERR not sent";
}

std::string FraControlVerbs::inquiryCommand(const std::string &command, std::istringstream &in,
                                            const Deliver &deliver)
{
    if (!inquiries_)
        return "ERR no FRA inquiries";
    std::string a, b, c, d, extra;
    in >> a >> b >> c >> d >> extra;
    std::vector<Envelope> out;
    std::string error;
    if (command == "fra-inquiries") {
        if (!a.empty())
            return "ERR usage: fra-inquiries";
        return "OK " + inquiries_->describe();
    }
    if (command == "fra-auto") {
        if (a == "off" && b.empty()) {
            inquiries_->setScripted(std::string(), -1, 0, 0);
            return "OK off";
        }
        long long bid = 16500, ask = 17000;
        const bool rates = !c.empty() || !d.empty();
        if (a.size() != 4 || b.empty() || b.size() > 4 ||
            b.find_first_not_of("0123456789") != std::string::npos || !extra.empty() ||
            (rates && (!typedRate(c, bid) || !typedRate(d, ask))))
            return "ERR usage: fra-auto FIRM SECONDS [BID ASK] | fra-auto off";
        inquiries_->setScripted(a, std::atoi(b.c_str()), bid, ask);
        return "OK " + a + " answers after " + b + " s";
    }
    // The rest act as the counterparty firm the serial was sent to.
    const std::string firm = inquiries_->firmOfSerial(a);
    const FraAnswerer who = inquiries_->houseAnswerer(firm);
    bool done = false;
    std::string answer = "OK";
    if (command == "fra-answer") {
        long long rate = 0;
        std::string amount = d.empty() ? "05.0" : d;
        if (!d.empty()) {
            char *end = nullptr;
            const double v = std::strtod(d.c_str(), &end);
            char text[16] = "";
            if (end && *end == '\0' && v > 0 && v < 100)
                std::snprintf(text, sizeof text, "%04.1f", v);
            amount = text;
        }
        if (b.size() != 1 || !typedRate(c, rate) || !extra.empty())
            return "ERR usage: fra-answer SERIAL B|S RATE [AMOUNT]";
        std::string ticket;
        done = !firm.empty() && inquiries_->quote(who, a, ticket, b[0], rate, amount, out, error);
        answer = "OK " + ticket;
    } else if (command == "fra-withdraw") {
        if (b.empty() || !c.empty())
            return "ERR usage: fra-withdraw SERIAL TICKET";
        done = !firm.empty() && inquiries_->withdraw(who, b, out, error);
    } else {
        if (!b.empty())
            return "ERR usage: " + command + " SERIAL";
        done = !firm.empty() && inquiries_->decline(who, a, command == "fra-refuse", out, error);
    }
    if (!done)
        return "ERR " + (firm.empty() ? "no open inquiry has the serial " + a : error);
    deliver(out);
    return answer;
}

std::string FraControlVerbs::inquirerCommand(const std::string &command, std::istringstream &in,
                                             const Deliver &deliver)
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
        deliver(out);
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
            (std::strtoull(f.brokerType.c_str(), nullptr, 10) & kFraDesk.firmMarket))
            firm = f.code;
    std::string serial;
    if (!inquiries_->houseInquiry(firm, user->firm, b, c, amount, serial, out, error))
        return "ERR " + error;
    deliver(out);
    return "OK " + serial;
}

} // namespace korzgw
