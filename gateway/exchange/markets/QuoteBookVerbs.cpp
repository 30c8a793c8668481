/*
 * Turns a quote desk's control commands into calls on its QuoteMarket. Each verb is the desk's
 * prefix plus quote, trade, book, flood or clear. run reads the verb's words from the stream, the
 * market fills envelopes that are delivered, and the reply is an OK or ERR text. The desk
 * description drives the parsing: indexField adds a two-character INDEX word, and keyParts decide
 * which words form the instrument and how the market types each one. No command runs until market_
 * is set; without it every command answers ERR.
 */
#include "exchange/markets/QuoteBookVerbs.h"

#include "exchange/markets/QuoteMarket.h"
#include "stores/GatewayText.h"

#include "stores/NumberText.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace korzgw
{

namespace
{

const char *const kVerbs[] = {"quote", "trade", "book", "flood", "clear"};

// A typed quantity; false when it is no whole number. One above 999 stays
// too large for every quote and trade.
bool typedQuantity(const std::string &text, int &quantity)
{
    // No decimals and a floor of zero; capping at 1000 keeps the int conversion in range however
    // large the typed count.
    long long n = 0;
    if (!readNumber(text, 0, 0, LLONG_MAX, n))
        return false;
    quantity = n > 1000 ? 1000 : int(n);
    return true;
}

} // namespace

std::vector<std::string> QuoteBookVerbs::verbs() const
{
    std::vector<std::string> all;
    // The names are the prefix joined to each command, in kVerbs order.
    for (const char *v : kVerbs)
        all.push_back(desk_.verbPrefix + std::string(v));
    return all;
}

bool QuoteBookVerbs::owns(const std::string &verb) const
{
    const std::string prefix = desk_.verbPrefix;
    // Any verb that starts with the prefix is claimed, unknown ones included; run answers those
    // with unknown command.
    return verb.compare(0, prefix.size(), prefix) == 0;
}

std::string QuoteBookVerbs::usage(const std::string &name) const
{
    const std::string prefix = desk_.verbPrefix;
    if (name.compare(0, prefix.size(), prefix) != 0)
        return std::string();
    const std::string verb = name.substr(prefix.size());
    std::string words;
    // quote lists every key part; the other commands list only parts with no fixed value list and
    // no market values.
    for (const QuoteKeyPart &part : desk_.keyParts)
        if (verb == "quote" || (part.values.empty() && !part.marketValues))
            words += std::string(" ") + part.word;
    const std::string index = desk_.indexField ? " INDEX" : "";
    if (verb == "quote") {
        std::string rate = desk_.rateWord;
        // The rate word is upper case in the syntax and lower case inside the hint.
        std::transform(rate.begin(), rate.end(), rate.begin(), ::tolower);
        std::string means;
        for (const QuoteKeyPart &part : desk_.keyParts)
            if (part.wordMeans)
                means += std::string(part.word) + " " + part.wordMeans + "; ";
        return name + " FIRM" + index + words + " B|S QTY " + desk_.rateWord + " [N] (" + means +
               rate + " as 001.6500)";
    }
    if (verb == "trade")
        return name + " TICKET QTY [TAKER]";
    if (verb == "flood")
        return name + " COUNT FIRM" + index + " [all] (1 to 10000 changes)";
    if (verb == "book")
        return name + index + words;
    if (verb == "clear")
        return name;
    return std::string();
}

std::string QuoteBookVerbs::run(const std::string &verb, std::istringstream &in,
                                const Deliver &deliver)
{
    if (!market_)
        return "ERR no " + std::string(desk_.name) + " market";
    // Assumes the verb carries the desk's prefix, as owns checks.
    const std::string command = verb.substr(std::string(desk_.verbPrefix).size());
    std::vector<Envelope> out;
    std::string error;
    if (command == "quote")
        return quote(verb, in, deliver);
    if (command == "trade") {
        std::string ticket, qty, taker;
        in >> ticket >> qty >> taker;
        std::string tradeTicket;
        int quantity = 0;
        // TAKER may be missing; a quantity over 999 is passed on as 1000.
        if (ticket.empty() || !typedQuantity(qty, quantity))
            return refusal(verb);
        if (!market_->trade(ticket, quantity, taker, out, tradeTicket, error))
            return "ERR " + error;
        deliver(out);
        // The deal number is told as the parties' deal lines tell it.
        const int deal = market_->lastDealNumber();
        // A deal number above zero is appended six wide through zeroPadded; otherwise only the
        // ticket is told.
        return "OK " + tradeTicket + (deal > 0 ? " " + zeroPadded(deal, 6) : std::string());
    }
    if (command == "book") {
        std::string index, word;
        if (desk_.indexField)
            in >> index;
        std::vector<std::string> words;
        while (in >> word)
            words.push_back(word);
        // One word a named part (a short bond ID gets its blanks), else the
        // words run together.
        std::vector<size_t> parts;
        for (size_t i = 0; i < desk_.keyParts.size(); ++i)
            if (market_->namedPart(i))
                parts.push_back(i);
        std::string named;
        // With two named parts and two words, each word is typed against the text built so far;
        // with any other word count the words are joined unchanged, and isNamedKey decides either
        // way.
        for (size_t w = 0; w < words.size(); ++w)
            named += words.size() == parts.size() ? market_->typedPart(parts[w], words[w], named)
                                                  : words[w];
        // A missing or wrongly sized INDEX, or a key the market does not name, gets the usage
        // refusal.
        if ((desk_.indexField && index.size() != 2) || !market_->isNamedKey(named))
            return refusal(verb);
        return "OK " + market_->describe(index, named);
    }
    if (command == "flood")
        return flood(verb, in, deliver);
    if (command == "clear") {
        // The count that clear returns becomes the reply.
        const int users = market_->clear(out);
        deliver(out);
        return "OK " + std::to_string(users);
    }
    return "ERR unknown command " + verb;
}

std::string QuoteBookVerbs::quote(const std::string &verb, std::istringstream &in,
                                  const Deliver &deliver)
{
    std::string firm, index, instrument, side, qty, rate, named;
    in >> firm;
    if (desk_.indexField)
        in >> index;
    std::string misread;
    // Every part word is read even after a misread one, so side, quantity and rate are still read
    // from their places; only the first refusal is kept.
    for (size_t i = 0; i < desk_.keyParts.size(); ++i) {
        std::string part;
        in >> part;
        if (misread.empty())
            misread = market_->typedPartRefusal(i, part, instrument);
        // Each part is typed with the instrument built so far passed as before.
        instrument += market_->typedPart(i, part, instrument);
    }
    if (!misread.empty())
        return "ERR " + misread;
    in >> side >> qty >> rate >> named;
    // The rate as 1.65 or 001.6500.
    long long value = 0;
    // Four decimals up to 9999999, that is at most 999.9999; an unreadable rate passes an empty
    // text to postQuote.
    const std::string text = readNumber(rate, 4, 0, 9999999, value) ? quoteRateText(value) : "";
    std::vector<Envelope> out;
    std::string ticket, error;
    int quantity = 0;
    // The side must be one character and the last word "N" or nothing; postQuote's own error text
    // takes precedence over the usage refusal.
    if (side.size() != 1 || (!named.empty() && named != "N") || !typedQuantity(qty, quantity) ||
        !market_->postQuote(firm, index, instrument, side[0], quantity, text, named.empty(), out,
                            ticket, error))
        return error.empty() ? refusal(verb) : "ERR " + error;
    deliver(out);
    return "OK " + ticket;
}

std::string QuoteBookVerbs::flood(const std::string &verb, std::istringstream &in,
                                  const Deliver &deliver)
{
    // As fast as korzgw can: each change goes out as it is made, so a large
    // COUNT would pile up in the sockets of a slow client; the caller sends
    // batches.
    std::string countText, firm, index, all;
    in >> countText >> firm;
    if (desk_.indexField)
        in >> index;
    in >> all;
    long long count = 0;
    // COUNT must be 1 to 10000 as the usage says, FIRM present, INDEX two characters when the desk
    // has one, and the last word "all" or nothing.
    if (!readNumber(countText, 0, 1, 10000, count) || firm.empty() ||
        (desk_.indexField && index.size() != 2) || (!all.empty() && all != "all"))
        return refusal(verb);
    std::vector<Envelope> out;
    std::string error;
    if (!market_->flood(firm, index, int(count), out, error, all == "all")) {
        // The changes made before it stopped go out all the same.
        deliver(out);
        return "ERR " + error;
    }
    // Success answers the count asked for, and a failed delivery turns it into ERR not sent.
    return deliver(out) ? "OK " + std::to_string(count) : "ERR not sent";
}

} // namespace korzgw
