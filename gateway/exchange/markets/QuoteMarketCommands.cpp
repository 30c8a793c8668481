// What the control commands do on a desk's books, korzgw playing another
// dealer: quotes of a firm, trades on a quote, floods of changes, clearing
// every book and describing a book.
#include "exchange/markets/QuoteMarket.h"

#include "stores/GatewayText.h"

#include <algorithm>
#include <cctype>

namespace korzgw
{

// Checks the arguments, then the firm's membership, then the market's terms, then draws a book
// ticket. Only when all pass does it file the quote under (index, instrument, side), broadcast
// that book and hand back the ticket. Quantity must lie in 1..999.
bool QuoteMarket::postQuote(const std::string &firm, const std::string &index,
                            const std::string &instrument, char side, int quantity,
                            const std::string &rate, bool anonymous, std::vector<Envelope> &out,
                            std::string &ticket, std::string &error)
{
    BookQuote q;
    std::string rateWord = desk_.rateWord;
    // Lower-cased only for the refusal text built below.
    std::transform(rateWord.begin(), rateWord.end(), rateWord.begin(), ::tolower);
    if (!logic_.data().hasFirm(firm) || index.size() != f_.newIndex.width ||
        !instrumentReadable(instrument) || (side != 'B' && side != 'S') || quantity < 1 ||
        quantity > 999 || !parseQuoteRate(rate, q.rate)) {
        // A malformed argument returns false with an empty error, while every later refusal sets a
        // message.
        error.clear();
        return false;
    }
    if (!firmInMarket(firm)) {
        error = firm + " does not trade " + desk_.name;
        return false;
    }
    size_t listedAt = 0;
    // listedAt receives the offset of the listed key part; npos means the desk has no such part,
    // and the market terms then carry an empty listed value.
    const size_t listed = listedPart(listedAt);
    // An empty result means the market takes these terms. An instrument with disallowed values or
    // one not listed gets kNotInMarket without asking the market data.
    const std::string refused =
        valuesAllowed(instrument) && listedInstrument(instrument)
            ? logic_.data().marketRefusal(
                  desk_.name,
                  MarketTerms{index,
                              listed == std::string::npos
                                  ? std::string()
                                  : instrument.substr(listedAt, f_.newKey[listed].width),
                              q.rate})
            : kNotInMarket;
    if (!refused.empty()) {
        // Names each key part by its lower-cased word and its trimmed slice of the instrument.
        // With widths 3 and 2, "ABC12" gives "word1 ABC, word2 12", preceded by the rate index on
        // an indexed desk.
        std::string named = indexed() ? "rate index " + index : "";
        size_t at = 0;
        for (size_t i = 0; i < desk_.keyParts.size(); ++i) {
            std::string word = desk_.keyParts[i].word;
            std::transform(word.begin(), word.end(), word.begin(), ::tolower);
            named += (named.empty() ? "" : ", ") + word + " " +
                     trimBlanks(instrument.substr(at, f_.newKey[i].width));
            at += f_.newKey[i].width;
        }
        error = "the " + std::string(desk_.name) + " market has no " + named + " or " + rateWord +
                " " + rate + " (" + refused + ")";
        return false;
    }
    if (!nextBookTicket(q.bookTicket)) {
        error = "the day's book tickets are used up";
        return false;
    }
    q.firm = firm;
    // The quote number equals the book ticket for an ownerless quote; flood relies on this to
    // recognise such quotes as the firm's own.
    q.ticket = q.bookTicket;
    q.quantity = quantity;
    q.anonymous = anonymous;
    const Key key{index, instrument, side};
    insert(key, q);
    broadcast(key, out);
    ticket = q.bookTicket;
    return true;
}

// Finds the quote by its book ticket, resolves and checks the taker, checks the quota on the
// prospective deal, then draws a trade ticket and deals. Any refusal leaves the book untouched.
bool QuoteMarket::trade(const std::string &bookTicket, int quantity, const std::string &taker,
                        std::vector<Envelope> &out, std::string &tradeTicket, std::string &error)
{
    // The book ticket names the quote's book: its side is looked through,
    // not every book of the day.
    static const BookSide none;
    const auto known = ticketKeys_.find(bookTicket);
    const auto b = known == ticketKeys_.end() ? books_.end() : books_.find(known->second);
    // An unknown ticket falls onto an empty side, so the search below ends at size 0 and reports
    // no quote.
    const BookSide &book = b == books_.end() ? none : b->second;
    size_t i = 0;
    while (i < book.size() && book[i].bookTicket != bookTicket)
        ++i;
    if (i == book.size()) {
        error = "no " + std::string(desk_.name) + " quote with the ticket " + bookTicket;
        return false;
    }
    const BookQuote &q = book[i];
    // Partial takes are allowed: 1 up to what the quote still holds.
    if (quantity < 1 || quantity > q.quantity) {
        error = "the quote holds " + std::to_string(q.quantity);
        return false;
    }
    // The taker: a logged-in user, else a dealer firm, else the first firm
    // that may take the quote; a firm deals as its trader of the desk.
    std::string takerUser, takerFirm, formID = "00000000";
    if (!logic_.terminalOf(taker).empty()) {
        takerUser = taker;
        takerFirm = firmOf(taker);
    } else if (logic_.data().hasFirm(taker)) {
        takerFirm = taker;
    } else if (!taker.empty()) {
        error = taker + " is neither a logged-in user nor a dealer firm";
        return false;
    } else {
        // Picks the first firm, in the order firms() gives, that the quote is neither hidden from
        // nor owned by and that has a trader. If none qualifies, takerFirm stays empty and the
        // check below refuses with "no firm".
        for (const GatewayFirm &f : logic_.data().firms())
            if (takerRefusal(q, f.code).empty() && !traderOf(f.code).empty()) {
                takerFirm = f.code;
                break;
            }
    }
    if (takerUser.empty() && firmInMarket(takerFirm)) {
        takerUser = traderOf(takerFirm);
        // An empty formID marks a taker substituted by the firm's trader; such a taker is then
        // named by the firm in messages.
        formID.clear();
        if (takerUser.empty()) {
            error = takerFirm + " has no trader of " + desk_.name;
            return false;
        }
    }
    // The rules of a taker's trade record hold for korzgw's taker too.
    const std::string who = formID.empty() || takerUser.empty() ? takerFirm : takerUser;
    if (takerFirm.empty() || !firmInMarket(takerFirm) ||
        (!takerUser.empty() && !mayTrade(takerUser))) {
        error = (who.empty() ? "no firm" : who) + " does not trade " + desk_.name;
        return false;
    }
    const std::string refused = takerRefusal(q, takerFirm);
    if (!refused.empty()) {
        error = "the quote " + bookTicket + " of " + q.firm + " is refused to " + who + " (" +
                refused + ")";
        return false;
    }
    std::string why;
    // The quota is judged on the deal that would result, built with the current time, before any
    // ticket is spent.
    const std::string beyond = quotaRefusal(
        dealOf(b->first, q, quantity, Taker{takerUser, takerFirm, formID, ""}, logic_.hhmmss()),
        takerUser, why);
    if (!beyond.empty()) {
        error = "the trade is refused (" + beyond + "): " + why;
        return false;
    }
    // Both numbers are checked before deal runs, so a refusal here consumes no quote quantity.
    if (!mayDeal() || !drawTradeTicket(tradeTicket)) {
        error = "the day's trade tickets or deal numbers are used up";
        return false;
    }
    deal(b->first, i, quantity, Taker{takerUser, takerFirm, formID, tradeTicket}, out);
    return true;
}

// Builds every instrument as the product of the key parts' values. It then keeps only the listed
// ones whose terms the market accepts with no rate. For parts {A,B} and {1,2} the candidates are
// A1, A2, B1 and B2.
std::vector<std::string> QuoteMarket::marketInstruments(const std::string &index) const
{
    size_t listedAt = 0;
    const size_t listed = listedPart(listedAt);
    // A single empty prefix seeds the product; a part with no values of the right width empties
    // the result.
    std::vector<std::string> instruments(1);
    for (size_t i = 0; i < desk_.keyParts.size(); ++i) {
        std::vector<std::string> more;
        for (const std::string &before : instruments) {
            const std::vector<std::string> values =
                i == listed                        ? logic_.data().marketKeys(desk_.name)
                : desk_.keyParts[i].values.empty() ? partValues(i, before)
                                                   : desk_.keyParts[i].values;
            for (const std::string &value : values)
                if (value.size() == f_.newKey[i].width)
                    more.push_back(before + value);
        }
        instruments.swap(more);
    }
    std::vector<std::string> listedOnes;
    for (const std::string &instrument : instruments)
        if (valuesAllowed(instrument) && listedInstrument(instrument) &&
            logic_.data()
                .marketRefusal(
                    desk_.name,
                    MarketTerms{index, listed == std::string::npos
                                           ? std::string()
                                           : instrument.substr(listedAt, f_.newKey[listed].width)})
                .empty())
            listedOnes.push_back(instrument);
    return listedOnes;
}

// Applies count quote changes for one firm, cycling over the instruments and sides of one rate
// index.
bool QuoteMarket::flood(const std::string &firm, const std::string &index, int count,
                        std::vector<Envelope> &out, std::string &error, bool everyInstrument)
{
    std::vector<std::string> instruments;
    // A book the market no longer lists (a strike gone from its bond's
    // list) stays empty.
    if (everyInstrument)
        instruments = marketInstruments(index);
    else
        for (const auto &b : books_)
            if (b.first.index == index && listedInstrument(b.first.instrument) &&
                (instruments.empty() || instruments.back() != b.first.instrument))
                instruments.push_back(b.first.instrument);
    // The reasons are tested in order, so the first failing one is reported.
    if (!firmInMarket(firm) || instruments.empty() || count < 1) {
        error = !logic_.data().hasFirm(firm) ? firm + " is no dealer firm"
                : !firmInMarket(firm)        ? firm + " does not trade " + desk_.name
                : instruments.empty()        ? "no " + std::string(desk_.name) + " book" +
                                            (indexed() ? " of rate index " + index : std::string())
                                      : "no changes asked for";
        return false;
    }
    // floods_ persists across calls, so a new flood continues the cycle where the last stopped.
    for (int i = 0; i < count; ++i, ++floods_) {
        const long long n = floods_, books = static_cast<long long>(instruments.size());
        // With 3 instruments, changes 0..2 go to the B sides and 3..5 to the S sides, then the
        // pattern repeats.
        const size_t c = size_t(n % books);
        const char side = (n / books) % 2 ? 'S' : 'B';
        const Key key{index, instruments[c], side};
        // Rates in thousandths around 1.65 (buy) and 1.70 (sell), so the best
        // quote changes often (yields the other way round); quantities 1 to 50.
        const bool lowSide = (side == 'B') == desk_.bestBuyHighest;
        // The offset is 10 times (7n mod 60), between 0 and 590. For n=5 on the low side that
        // gives 16200+350=16550, with quantity 6.
        const long long rate = (lowSide ? 16200 : 16700) + 10 * ((n * 7) % 60);
        const int quantity = int(n % 50) + 1;
        // Creates the side if absent.
        BookSide &book = books_[key];
        size_t oldest = book.size();
        int mine = 0;
        // Counts the firm's ownerless quotes that were made by these commands (ticket equal to
        // book ticket) and finds the one with the lowest order.
        for (size_t k = 0; k < book.size(); ++k)
            if (book[k].user.empty() && book[k].firm == firm &&
                book[k].ticket == book[k].bookTicket) {
                ++mine;
                if (oldest == book.size() || book[k].order < book[oldest].order)
                    oldest = k;
            }
        BookQuote q;
        // Below two such quotes a new one is added. After that the oldest is moved, keeping its
        // book ticket, so a flood adds no more quotes to that side.
        if (mine < 2) {
            if (!nextBookTicket(q.bookTicket)) {
                error =
                    "the day's book tickets are used up after " + std::to_string(i) + " changes";
                return false;
            }
            q.firm = firm;
            q.ticket = q.bookTicket;
        } else {
            q = book[oldest];
            book.erase(book.begin() + long(oldest));
        }
        q.quantity = quantity;
        q.rate = rate;
        // Reinserting re-ranks the moved quote at its new rate.
        insert(key, q);
        broadcast(key, out);
    }
    return true;
}

// Empties every non-empty side and removes its quotes from the day store. It then sends each login
// the cleared record for this desk's product and broadcasts the emptied books. Returns the number
// of logins told.
int QuoteMarket::clear(std::vector<Envelope> &out)
{
    std::vector<Key> emptied;
    for (auto &b : books_)
        if (!b.second.empty()) {
            emptied.push_back(b.first);
            for (const BookQuote &q : b.second)
                logic_.dayStore().erase(booksSection(), q.bookTicket);
            b.second.clear();
        }
    const auto logins = logic_.loggedIn();
    for (const auto &login : logins)
        logic_.send(out, login.second,
                    logic_.record(f_.cleared, "00000000", "0000")
                        .set(f_.clearedProduct, desk_.productDigit));
    for (const Key &k : emptied)
        broadcast(k, out);
    return int(logins.size());
}

// A named part has neither fixed values nor values from the market, so describe takes it from the
// caller's text.
bool QuoteMarket::namedPart(size_t part) const
{
    return part < desk_.keyParts.size() && desk_.keyParts[part].values.empty() &&
           !desk_.keyParts[part].marketValues;
}

// True only when the text has exactly the summed width of the named parts.
bool QuoteMarket::isNamedKey(const std::string &named) const
{
    size_t width = 0;
    for (size_t i = 0; i < desk_.keyParts.size(); ++i)
        if (namedPart(i))
            width += f_.newKey[i].width;
    return named.size() == width;
}

// Lists both sides of every instrument of the index as "label B: ticket firm user rate qty", with
// sides separated by " | ". A missing user shows as "-" and the quantity is padded to three
// digits.
std::string QuoteMarket::describe(const std::string &index, const std::string &named) const
{
    // The instruments: the named parts as given, every value of the others.
    std::vector<std::pair<std::string, std::string>> instruments(1); // (key, label)
    size_t from = 0;
    for (size_t i = 0; i < desk_.keyParts.size(); ++i) {
        if (namedPart(i)) {
            // std::min keeps substr from throwing on a short text; that text then yields a shorter
            // instrument.
            const std::string text = named.substr(std::min(from, named.size()), f_.newKey[i].width);
            from += f_.newKey[i].width;
            for (auto &inst : instruments)
                inst.first += text;
            continue;
        }
        std::vector<std::pair<std::string, std::string>> more;
        for (const auto &inst : instruments) {
            std::string shown;
            for (const std::string &value : desk_.keyParts[i].marketValues
                                                ? partValues(i, inst.first)
                                                : desk_.keyParts[i].values)
                more.push_back(std::make_pair(
                    inst.first + value,
                    inst.second + (shownPart(i, inst.first + value, shown) ? shown : value)));
        }
        instruments.swap(more);
    }
    std::string text;
    for (const auto &inst : instruments)
        for (char side : {'B', 'S'}) {
            text += std::string(text.empty() ? "" : " | ") + inst.second + side + ":";
            // this-> is needed because the loop variable side hides the member function.
            for (const BookQuote &q : this->side(index, inst.first, side))
                text += " " + q.bookTicket + " " + q.firm + " " + (q.user.empty() ? "-" : q.user) +
                        " " + quoteRateText(q.rate) + " " + zeroPadded(q.quantity, 3);
        }
    return text;
}

} // namespace korzgw
