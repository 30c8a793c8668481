// The control commands that play the counterparty of an FRA inquiry.
#include "ControlCommands.h"

#include "FraInquiries.h"
#include "FraMarket.h"

#include <cstdio>
#include <cstdlib>

namespace korzgw
{

namespace
{

// A rate typed as 1.65 or 001.6500, in ten-thousandths; false for another text.
bool typedRate(const std::string &text, long long &rate)
{
    // Rounds to the nearest ten-thousandth: "1.65" gives 16500, and "001.6500" gives the same. The
    // whole text must parse as a number between 0 and 1000, with both ends excluded.
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || !end || *end != '\0' || value <= 0 || value >= 1000)
        return false;
    rate = static_cast<long long>(value * 10000 + 0.5);
    return true;
}

} // namespace

bool ControlCommands::isInquiryCommand(const std::string &command)
{
    return command == "fra-inquiries" || command == "fra-answer" || command == "fra-withdraw" ||
           command == "fra-decline" || command == "fra-refuse" || command == "fra-auto";
}

std::string ControlCommands::inquiryCommand(const std::string &command, std::istringstream &in)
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
        // Takes no arguments and returns the inquiries' own description.
        return "OK " + inquiries_->describe();
    }
    if (command == "fra-auto") {
        if (a == "off" && b.empty()) {
            inquiries_->setScripted(std::string(), -1, 0, 0);
            return "OK off";
        }
        // The default rates are 1.65 and 1.70 in ten-thousandths. They are used when no rates are
        // typed.
        long long bid = 16500, ask = 17000;
        const bool rates = !c.empty() || !d.empty();
        // The firm must be four characters and the seconds one to four digits. Once either rate is
        // given, both must parse, because typedRate() rejects an empty text.
        if (a.size() != 4 || b.empty() || b.size() > 4 ||
            b.find_first_not_of("0123456789") != std::string::npos || !extra.empty() ||
            (rates && (!typedRate(c, bid) || !typedRate(d, ask))))
            return "ERR usage: fra-auto FIRM SECONDS [BID ASK] | fra-auto off";
        inquiries_->setScripted(a, std::atoi(b.c_str()), bid, ask);
        return "OK " + a + " answers after " + b + " s";
    }
    // The rest act as the counterparty firm the serial was sent to.
    const std::string firm = inquiries_->firmOfSerial(a);
    // The firm comes from the serial in a. If it is empty, each command below fails with "no open
    // inquiry".
    const FraAnswerer who = inquiries_->houseAnswerer(firm);
    bool done = false;
    std::string answer = "OK";
    if (command == "fra-answer") {
        long long rate = 0;
        // A valid amount is written with one decimal and at least four characters, so 7.5 becomes
        // "07.5" and 12 becomes "12.0". With no amount, "05.0" is used.
        std::string amount = d.empty() ? "05.0" : d;
        if (!d.empty()) {
            char *end = nullptr;
            const double v = std::strtod(d.c_str(), &end);
            char text[16] = "";
            if (end && *end == '\0' && v > 0 && v < 100)
                std::snprintf(text, sizeof text, "%04.1f", v);
            amount = text;
        }
        // The side must be a single character. Its value is not checked here.
        if (b.size() != 1 || !typedRate(c, rate) || !extra.empty())
            return "ERR usage: fra-answer SERIAL B|S RATE [AMOUNT]";
        std::string ticket;
        done = !firm.empty() && inquiries_->quote(who, a, ticket, b[0], rate, amount, out, error);
        answer = "OK " + ticket;
    } else if (command == "fra-withdraw") {
        if (b.empty() || !c.empty())
            return "ERR usage: fra-withdraw SERIAL TICKET";
        // The ticket in b chooses what is withdrawn. The serial in a only gives the firm that
        // acts.
        done = !firm.empty() && inquiries_->withdraw(who, b, out, error);
    } else {
        if (!b.empty())
            return "ERR usage: " + command + " SERIAL";
        // fra-decline and fra-refuse share this call and differ only by the flag.
        done = !firm.empty() && inquiries_->decline(who, a, command == "fra-refuse", out, error);
    }
    if (!done)
        return "ERR " + (firm.empty() ? "no open inquiry has the serial " + a : error);
    deliver_(out);
    return answer;
}

} // namespace korzgw
