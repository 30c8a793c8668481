/*
 * Turns the desk-prefixed control commands into calls on the desk's inquiries, acting either as an
 * inquiry's counterparty firm or as korzgw's inquirer. run strips the prefix and answers ERR to
 * every command until setInquiries has been called. It hands ask and take to askCommand and the
 * other words to answerCommand. Each command parses its words and returns a refusal or an ERR text
 * when they fail. The envelopes the inquiries produced reach deliver only after the call has
 * succeeded.
 */
#include "exchange/markets/InquiryVerbs.h"

#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/InquiryDesk.h"
#include "exchange/markets/QuoteMarket.h"

#include "stores/GatewayText.h"
#include "stores/NumberText.h"

#include <cctype>
#include <utility>

namespace korzgw
{

namespace
{

// The words after the prefix, in the order in which the list names them.
const char *const kInquiryWords[] = {"inquiries", "answer", "withdraw", "decline",
                                     "refuse",    "auto",   "ask",      "take"};

// A typed rate ("1.65") in ten-thousandths; the market judges its range.
bool typedInquiryRate(const std::string &text, long long &rate)
{
    // Four decimal places give ten-thousandths, so "1.65" becomes 16500, and values above 9999999
    // are refused.
    return readNumber(text, 4, 0, 9999999, rate);
}

// A typed amount as the records write it ("5" -> "05.0"); empty when it is
// not above 0 and below 100 in tenths.
std::string typedInquiryAmount(const std::string &text)
{
    // One decimal place gives tenths, from 1 to 999. "5" is 50 tenths and is written "05.0";
    // "12.5" is 125 tenths and is written "12.5".
    long long tenths = 0;
    if (!readNumber(text, 1, 1, 999, tenths))
        return std::string();
    return zeroPadded(tenths / 10, 2) + "." + std::to_string(tenths % 10);
}

} // namespace

InquiryVerbs::InquiryVerbs(ExchangeLogic &logic, const InquiryDesk &desk)
    : logic_(logic), desk_(desk), prefix_(desk.verbPrefix)
{
}

std::vector<std::string> InquiryVerbs::verbs() const
{
    // Every word gets the prefix, so the FRA desk lists "fra-inquiries" through "fra-take".
    std::vector<std::string> all;
    for (const char *w : kInquiryWords)
        all.push_back(prefix_ + w);
    return all;
}

std::string InquiryVerbs::word(const std::string &verb) const
{
    // A verb that does not start with this desk's prefix yields an empty word, which matches no
    // command.
    return verb.compare(0, prefix_.size(), prefix_) == 0 ? verb.substr(prefix_.size())
                                                         : std::string();
}

bool InquiryVerbs::owns(const std::string &verb) const
{
    // Only an exact word from the list counts, so a prefixed verb that is not one of these is left
    // to another command set.
    const std::string w = word(verb);
    for (const char *each : kInquiryWords)
        if (w == each)
            return true;
    return false;
}

std::string InquiryVerbs::usage(const std::string &verb) const
{
    const std::string w = word(verb);
    if (w == "inquiries")
        return verb;
    if (w == "answer")
        return verb + " SERIAL B|S " + desk_.priceWord() + " [AMOUNT]";
    if (w == "withdraw" || w == "take")
        return verb + " SERIAL TICKET";
    if (w == "decline" || w == "refuse")
        return verb + " SERIAL";
    if (w == "auto")
        return verb + " FIRM SECONDS [BID ASK] | " + verb + " off";
    if (w == "ask")
        return verb + " USER " + (desk_.indexField ? "INDEX " : "") + desk_.instrumentWord +
               " [AMOUNT [FIRM]]";
    return std::string();
}

std::string InquiryVerbs::run(const std::string &verb, std::istringstream &args,
                              const Deliver &deliver)
{
    const std::string w = word(verb);
    // The desk's name comes from the prefix without its trailing dash, in upper case: "fra-" gives
    // "ERR no FRA inquiries".
    if (!inquiries_) {
        std::string desk = prefix_.substr(0, prefix_.size() - 1);
        for (char &ch : desk)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return "ERR no " + desk + " inquiries";
    }
    // Commands that play the inquirer go to askCommand; all others play the counterparty.
    if (w == "ask" || w == "take")
        return askCommand(w, args, deliver);
    return answerCommand(w, args, deliver);
}

std::string InquiryVerbs::answerCommand(const std::string &w, std::istringstream &in,
                                        const Deliver &deliver)
{
    // At most four words are read, and any that are missing stay empty.
    std::string a, b, c, d;
    in >> a >> b >> c >> d;
    std::vector<Envelope> out;
    std::string error;
    if (w == "inquiries")
        return "OK " + inquiries_->describe();
    if (w == "auto") {
        // "off" with nothing after it clears the scripted counterparty, using an empty firm and -1
        // seconds.
        if (a == "off" && b.empty()) {
            inquiries_->setScripted(std::string(), -1, 0, 0);
            return "OK off";
        }
        // The desk's default rates are used when none are typed. On a desk where the best buy is
        // not the highest, bid and ask trade places.
        long long bid = inquiries_->desk().scriptedBid, ask = inquiries_->desk().scriptedAsk,
                  seconds = 0;
        // Yields rank the other way: the firm buys at the higher one.
        if (!inquiries_->desk().quotes.bestBuyHighest)
            std::swap(bid, ask);
        // If either rate is typed, both must parse. The firm code must be four characters long,
        // and the delay must be from 0 to 9999 seconds.
        const bool rates = !c.empty() || !d.empty();
        if (a.size() != 4 || !readNumber(b, 0, 0, 9999, seconds) ||
            (rates && (!typedInquiryRate(c, bid) || !typedInquiryRate(d, ask))))
            return refusal(prefix_ + w);
        const std::string desk = inquiries_->desk().quotes.name;
        // A non-empty refusal from the inquiries means that rate lies outside the market's range.
        if (!inquiries_->rateRefusal(bid).empty() || !inquiries_->rateRefusal(ask).empty())
            return "ERR the rates are outside the " + desk + " range";
        if (!inquiries_->market().firmInMarket(a))
            return "ERR " + a + " is no firm of the " + desk + " market";
        inquiries_->setScripted(a, int(seconds), bid, ask);
        return "OK " + a + " answers after " + b + " s";
    }
    // The rest act as the counterparty firm the serial was sent to.
    const std::string firm = inquiries_->firmOfSerial(a);
    const InquiryAnswerer who = inquiries_->houseAnswerer(firm);
    bool done = false;
    std::string answer = "OK";
    if (w == "answer") {
        long long rate = 0;
        // Without a fourth word the quote is for "05.0". The side must be a single character, and
        // typedPrice reads the rate for the serial's instrument.
        const std::string amount = d.empty() ? "05.0" : typedInquiryAmount(d);
        if (b.size() != 1 || !inquiries_->typedPrice(a, c, rate))
            return refusal(prefix_ + w);
        std::string ticket;
        // quote fills the ticket, and the reply reports that ticket.
        done = !firm.empty() && inquiries_->quote(who, a, ticket, b[0], rate, amount, out, error);
        answer = "OK " + ticket;
    } else if (w == "withdraw") {
        if (b.empty())
            return refusal(prefix_ + w);
        done = !firm.empty() && inquiries_->withdraw(who, b, out, error);
    } else {
        // decline and refuse share one call; the flag tells them apart.
        done = !firm.empty() && inquiries_->decline(who, a, w == "refuse", out, error);
    }
    // An unknown serial is reported as such; any other failure passes on the error text from the
    // inquiries.
    if (!done)
        return "ERR " + (firm.empty() ? "no open inquiry has the serial " + a : error);
    deliver(out);
    return answer;
}

std::string InquiryVerbs::askCommand(const std::string &w, std::istringstream &in,
                                     const Deliver &deliver)
{
    std::vector<std::string> words;
    for (std::string each; in >> each;)
        words.push_back(each);
    std::vector<Envelope> out;
    std::string error;
    if (w == "take") {
        // take needs a serial and a ticket. houseTrade names the resulting trade.
        if (words.size() < 2)
            return refusal(prefix_ + w);
        std::string trade;
        if (!inquiries_->houseTrade(words[0], words[1], trade, out, error))
            return "ERR " + error;
        deliver(out);
        return "OK " + trade;
    }
    // USER, the rate index where the desk has one, a word for each of the
    // instrument's fields, then AMOUNT and FIRM if given.
    const InquiryDesk &desk = inquiries_->desk();
    // For example, on a desk with a rate index and one instrument field, the commands needs three
    // words: USER, INDEX and the instrument.
    const size_t indexWords = inquiries_->indexed() ? 1 : 0;
    const size_t terms = 1 + indexWords + desk.instrumentFields.size();
    if (words.size() < terms)
        return refusal(prefix_ + w);
    const GatewayUser *user = logic_.data().findUser(words[0]);
    if (!user)
        return "ERR unknown user " + words[0];
    const std::string index = indexWords ? words[1] : std::string();
    std::string instrument;
    // The instrument comes from the words after USER and the index. If they are not one
    // instrument, it stays empty.
    if (!inquiries_->instrumentOf(std::vector<std::string>(words.begin() + long(1 + indexWords),
                                                           words.begin() + long(terms)),
                                  instrument))
        instrument.clear(); // refused below with what the words must be
    // The amount word comes right after the instrument words. It defaults to "05.0", and if it
    // fails to parse it becomes empty.
    const std::string amount = words.size() > terms ? typedInquiryAmount(words[terms]) : "05.0";
    // By default the first other firm with a trader of the desk asks.
    std::string firm = words.size() > terms + 1 ? words[terms + 1] : std::string();
    for (const GatewayFirm &f : logic_.data().firms())
        if (firm.empty() && f.code != user->firm && !inquiries_->market().traderOf(f.code).empty())
            firm = f.code;
    std::string serial;
    // houseInquiry sends the inquiry to the user's firm and returns its serial.
    if (!inquiries_->houseInquiry(firm, user->firm, index, instrument, amount, serial, out, error))
        return "ERR " + error;
    deliver(out);
    return "OK " + serial;
}

} // namespace korzgw
