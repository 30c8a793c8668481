/*
 * Keeps one desk's quote books and serves its quote window, with the desk table choosing every
 * function code, field and right. Fields resolves the records' field spots once, and install
 * registers the new, change and delete handlers, the failure replies and the hook for a user who
 * leaves. Each book is a Key (index, instrument run together, side) mapped to a BookSide held in
 * rank order. ticketKeys_, dealerTickets_, gone_ and the day store follow every quote that enters
 * or leaves a book. A handler checks the record, the dealer's rights, the market and the 0048
 * range, then changes the book, replies to the terminal and broadcasts the book. deal takes
 * quantity from a quote, sends the deal notices, records the deal and broadcasts the changed book.
 */
#include "exchange/markets/QuoteMarket.h"

#include "exchange/CompanyRanges.h"
#include "exchange/QuotaBook.h"
#include "exchange/markets/MarketBoard.h"
#include "stores/GatewayText.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace korzgw
{

namespace
{

// The side that side() returns for a key with no book; being a static object, the reference stays
// valid for the caller.
const BookSide kNoQuotes;

// The quote number of a delete that means all quotes of the window; never a
// quote's own number.
const char *const kAllQuotes = "Q0000";

} // namespace

QuoteMarket::Fields::Fields(RecordFields &f, const QuoteDesk &d)
{
    newQuote = f.shape(d.newQuote);
    newSeq = f.spot(d.newQuote, "SeqNo");
    newTicket = f.spot(d.newQuote, "QuoteID");
    newSide = f.spot(d.newQuote, d.sideField);
    newQty = f.spot(d.newQuote, "Quantity");
    newRate = f.spot(d.newQuote, "Rate");
    newAnonymous = f.spot(d.newQuote, "Anonymous");
    newRange = f.spot(d.newQuote, "QuoteRange");
    // Without rate indexes the index spots stay empty: no record or line
    // of the desk has one.
    if (d.indexField)
        newIndex = f.spot(d.newQuote, d.indexField);
    // The counterparty list follows the fixed part of the new quote: NoContraBrokers gives the
    // count, and each item is counterpartyWidth bytes, so newQuote requires the record to be
    // exactly fixed + width × count long.
    newCount = f.spot(d.newQuote, "NoContraBrokers");
    counterparty = f.itemSpot(d.newQuote, "ContraBroker");
    counterpartyWidth = f.itemWidth(d.newQuote);
    modify = f.shape(d.modifyQuote);
    modifySeq = f.spot(d.modifyQuote, "SeqNo");
    modifyTicket = f.spot(d.modifyQuote, "QuoteID");
    change = f.spot(d.modifyQuote, "QuantityChange");
    modifyRate = f.spot(d.modifyQuote, "Rate");
    modifyAnonymous = f.spot(d.modifyQuote, "Anonymous");
    modifyRange = f.spot(d.modifyQuote, "QuoteRange");
    remove = f.shape(d.deleteQuote);
    removeSeq = f.spot(d.deleteQuote, "SeqNo");
    removeTicket = f.spot(d.deleteQuote, "QuoteID");
    reply = f.shape(d.quoteReply);
    replySeq = f.spot(d.quoteReply, "QuoteReference");
    replyQty = f.spot(d.quoteReply, "Quantity");
    book = f.shape(d.bookChanged);
    bookProduct = f.spot(d.bookChanged, "Unread1");
    bookSide = f.spot(d.bookChanged, d.sideField);
    if (d.indexField)
        bookIndex = f.spot(d.bookChanged, d.indexField);
    bookCount = f.spot(d.bookChanged, "GroupCount");
    // The parts stay in the desk's order, which is the order in which they are run together into
    // the instrument; a book broadcast reads a part from its shownField when it has one, and
    // otherwise from its own field.
    for (const QuoteKeyPart &part : d.keyParts) {
        newKey.push_back(f.spot(d.newQuote, part.field));
        bookKey.push_back(f.spot(d.bookChanged, part.shownField ? part.shownField : part.field));
    }
    entryTicket = f.itemSpot(d.bookChanged, "QuoteID");
    entryFirm = f.itemSpot(d.bookChanged, "ContraBroker");
    entryRate = f.itemSpot(d.bookChanged, "Rate");
    entryQty = f.itemSpot(d.bookChanged, "Quantity");
    entryWidth = f.itemWidth(d.bookChanged);
    cleared = f.shape(d.booksCleared);
    clearedProduct = f.spot(d.booksCleared, "ProductDigit");
    deal = f.shape(d.dealNotice);
    dealTicket = f.spot(d.dealNotice, "TradeTicket");
    dealBook = f.spot(d.dealNotice, "BookTicket");
    dealQuote = f.spot(d.dealNotice, "QuoteID");
    dealParty = f.spot(d.dealNotice, "ContraBroker");
    dealQty = f.spot(d.dealNotice, "Quantity");
    dealRate = f.spot(d.dealNotice, "Rate");
    dealTime = f.spot(d.dealNotice, "DealTime");
    // fileLine is the width of a whole quote-file line, and fileEntry the width of one buy or sell
    // entry within it; the ticket, firm, rate and quantity spots are measured within an entry, not
    // within the line.
    fileLine = f.lineWidth(d.quoteFile);
    fileEntry = f.lineItemWidth(d.quoteFile);
    if (d.indexField)
        fileIndex = f.lineSpot(d.quoteFile, d.indexField);
    for (const QuoteKeyPart &part : d.keyParts)
        fileKey.push_back(f.lineSpot(d.quoteFile, part.shownField ? part.shownField : part.field));
    fileBuy = f.lineSpot(d.quoteFile, "BuyQuote");
    fileSell = f.lineSpot(d.quoteFile, "SellQuote");
    fileTicket = f.lineItemSpot(d.quoteFile, "QuoteID");
    fileFirm = f.lineItemSpot(d.quoteFile, "ContraBroker");
    fileRate = f.lineItemSpot(d.quoteFile, "Rate");
    fileQty = f.lineItemSpot(d.quoteFile, "Quantity");
}

QuoteMarket::QuoteMarket(ExchangeLogic &logic, const QuoteDesk &desk, DealFile &deals)
    : logic_(logic), desk_(desk), deals_(deals), f_(logic.fields(), desk),
      tf_(logic.fields(), desk), bookTickets_(desk.bookTickets, 99999),
      tradeTickets_(desk.tradeTickets, 9999)
{
}

// The width of the run-together instrument, the sum of the new quote's key fields; two parts two
// digits wide give 4, as in "0306".
size_t QuoteMarket::instrumentWidth() const
{
    size_t width = 0;
    for (const FieldSpot &part : f_.newKey)
        width += part.width;
    return width;
}

// Finds the first key part with no values list of its own, whose value must come from the market's
// product list, and sets at to its offset in the instrument; npos when every part has values. With
// a first part two wide that has values and a second part without, it returns 1 with at = 2.
size_t QuoteMarket::listedPart(size_t &at) const
{
    at = 0;
    for (size_t i = 0; i < desk_.keyParts.size(); ++i) {
        if (desk_.keyParts[i].values.empty())
            return i;
        at += f_.newKey[i].width;
    }
    return std::string::npos;
}

// Reads the all-quotes file text into the books. Each buy or sell entry becomes a quote with no
// user, so the control commands and the day store have it but no dealer can change it. Stops at
// the first bad line with an error naming that line; the quotes of earlier lines stay in the
// books.
bool QuoteMarket::loadQuotes(const std::string &quoteFile, std::string &error)
{
    const std::string what = std::string(desk_.name) + " quote line ";
    std::istringstream lines(quoteFile);
    std::string line;
    // n counts blank lines too, so the line number in an error is the line's place in the file.
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        // quoteFile ends its lines with "\r\n"; stripping the '\r' lets such a file be read back.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line.size() != f_.fileLine) {
            error = what + std::to_string(n) + " is not " + std::to_string(f_.fileLine) + " bytes";
            return false;
        }
        std::string instrument;
        for (size_t i = 0; i < f_.fileKey.size(); ++i) {
            std::string part;
            // keptPart turns a part as the file shows it into the part as the book keeps it, and
            // it receives the instrument built so far, so a part can depend on the parts before
            // it.
            if (!keptPart(i, instrument, fieldAt(line, f_.fileKey[i]), part)) {
                error = what + std::to_string(n) + ": the market has no " +
                        trimBlanks(fieldAt(line, f_.fileKey[i])) + " of " + trimBlanks(instrument);
                return false;
            }
            instrument += part;
        }
        // Comparing the pointer with &f_.fileBuy decides the side of the key: 'B' for the buy
        // entry and 'S' for the sell entry.
        for (const FieldSpot *side : {&f_.fileBuy, &f_.fileSell}) {
            const std::string e = fieldAt(line, *side);
            if (trimBlanks(e).empty())
                continue;
            BookQuote q;
            q.bookTicket = fieldAt(e, f_.fileTicket);
            q.ticket = q.bookTicket;
            q.firm = fieldAt(e, f_.fileFirm);
            q.quantity = std::atoi(fieldAt(e, f_.fileQty).c_str());
            q.anonymous = false;
            if (!parseQuoteRate(fieldAt(e, f_.fileRate), q.rate) || !allDigits(q.bookTicket)) {
                error = what + std::to_string(n) + ": no ticket or rate";
                return false;
            }
            // Tells the book ticket counter about each loaded ticket's number, so that tickets
            // drawn later take the loaded ones into account.
            bookTickets_.continueAfter(std::atoll(q.bookTicket.c_str()));
            insert(Key{fieldAt(line, f_.fileIndex), instrument, side == &f_.fileBuy ? 'B' : 'S'},
                   q);
        }
    }
    return true;
}

// Registers the desk's three quote codes with the exchange logic and connects the market to the
// day counters and the day store. answered_ is kept under the key "PREFIXbook-resends", so each
// desk has its own key.
void QuoteMarket::install()
{
    logic_.setHandler(desk_.newQuote, [this](ExchangeLogic &, const Request &r,
                                             std::vector<Envelope> &out) { newQuote(r, out); });
    logic_.setHandler(desk_.modifyQuote,
                      [this](ExchangeLogic &, const Request &r, std::vector<Envelope> &out) {
                          modifyQuote(r, out);
                      });
    logic_.setHandler(desk_.deleteQuote,
                      [this](ExchangeLogic &, const Request &r, std::vector<Envelope> &out) {
                          deleteQuote(r, out);
                      });
    // A refusal ordered through "fail" answers as the quote window expects.
    for (const char *code : {desk_.newQuote, desk_.modifyQuote, desk_.deleteQuote})
        logic_.setFailureReply(
            code, [this](const ExchangeLogic &, const Request &r, const std::string &error) {
                // The sequence number of a refusal comes from the spot in the request's own shape;
                // any code other than the new quote and the change uses the delete's spot.
                const FieldSpot &seq = r.funCode() == desk_.newQuote      ? f_.newSeq
                                       : r.funCode() == desk_.modifyQuote ? f_.modifySeq
                                                                          : f_.removeSeq;
                return logic_.made(reply(r, error, fieldAt(r.record, seq), 0));
            });
    logic_.addUserGone(
        [this](const std::string &user, std::vector<Envelope> &out) { userGone(user, out); });
    for (DayCounter *c : counters())
        logic_.dayCounters().add(*c);
    installTrading();
    answered_.keepIn(logic_.dayStore(), std::string(desk_.verbPrefix) + "book-resends");
    keepBooks();
    salvageNumbers();
}

// Every quote reply carries the request's sequence number and a quantity in three places, with a
// negative quantity shown as 0; for example, 5 becomes "005".
RecordBuilder QuoteMarket::reply(const Request &req, const std::string &error,
                                 const std::string &seq, int quantity) const
{
    RecordBuilder b = logic_.record(f_.reply, req.formID(), error);
    b.set(f_.replySeq, seq).set(f_.replyQty, zeroPadded(quantity < 0 ? 0 : quantity, 3));
    return b;
}

std::string QuoteMarket::firmOf(const std::string &user) const
{
    const GatewayUser *u = logic_.data().findUser(user);
    return u ? u->firm : std::string();
}

// The user type and the firm's broker type are decimal texts read as bit masks. A user may trade
// only if his type has the desk's userRight bit and his firm has the firmMarket bit. An unknown
// user may not trade, and text that is not a number reads as 0, which has no rights.
bool QuoteMarket::mayTrade(const std::string &user) const
{
    const GatewayUser *u = logic_.data().findUser(user);
    if (!u)
        return false;
    const unsigned long long rights = std::strtoull(u->userType.c_str(), nullptr, 10);
    return (rights & desk_.userRight) && firmInMarket(u->firm);
}

// The first user of the firm, in the data's user order, who may trade the desk; empty when none
// may.
std::string QuoteMarket::traderOf(const std::string &firm) const
{
    for (const GatewayUser &u : logic_.data().users())
        if (u.firm == firm && mayTrade(u.id))
            return u.id;
    return std::string();
}

bool QuoteMarket::firmInMarket(const std::string &firm) const
{
    const GatewayFirm *f = logic_.data().findFirm(firm);
    return f && (std::strtoull(f->brokerType.c_str(), nullptr, 10) & desk_.firmMarket);
}

// Keeps the named firms that are in the market, leaving out the asker's own firm and any repeat,
// in the order first named. For own firm "A" and codes A, B, B and a firm C outside the market,
// the result is just B.
std::vector<std::string> QuoteMarket::dealingFirms(const std::string &firm,
                                                   const std::vector<std::string> &codes) const
{
    std::vector<std::string> firms;
    for (const std::string &code : codes)
        if (code != firm && firmInMarket(code) &&
            std::find(firms.begin(), firms.end(), code) == firms.end())
            firms.push_back(code);
    return firms;
}

// The reference for the 0048 rule when the opposite side is empty; false when there is none, and
// then the rule holds nothing against the quote.
bool QuoteMarket::lastRate(const Key &key, long long &rate) const
{
    if (desk_.rangeFromTheDay)
        return deals_.lastRate(desk_.deals, key.index, key.instrument, rate) ||
               (closes_ && closes_->previousClose(key.index, key.instrument, rate));
    // The books' own deals, which are the day's deals, so a restart on the
    // same day knows them.
    return deals_.lastRate(desk_.deals, key.index, key.instrument, rate, true);
}

// Rate first, then time: on a desk whose best buy is the highest, buys rank 16500 before 16400 and
// sells rank 16400 before 16500; the bond forward desk does the reverse. At an equal rate, the
// quote that entered with the smaller order stands first.
bool QuoteMarket::ranksBefore(char side, const BookQuote &a, const BookQuote &b) const
{
    if (a.rate != b.rate)
        return (side == 'B') == desk_.bestBuyHighest ? a.rate > b.rate : a.rate < b.rate;
    return a.order < b.order;
}

// A part must fill its field exactly: a padded part must be a code of letters and digits padded
// with blanks, and any other part all digits.
bool QuoteMarket::partReadable(size_t part, const std::string &text) const
{
    if (part >= f_.newKey.size() || text.size() != f_.newKey[part].width)
        return false;
    return desk_.keyParts[part].padded ? paddedCode(text) : allDigits(text);
}

bool QuoteMarket::instrumentReadable(const std::string &instrument) const
{
    if (instrument.size() != instrumentWidth())
        return false;
    size_t at = 0;
    for (size_t i = 0; i < f_.newKey.size(); ++i) {
        if (!partReadable(i, instrument.substr(at, f_.newKey[i].width)))
            return false;
        at += f_.newKey[i].width;
    }
    return true;
}

// Picks part number part out of the run-together instrument by adding up the widths before it;
// empty when there is no such part or the instrument ends before it.
std::string QuoteMarket::partOf(const std::string &instrument, size_t part) const
{
    size_t at = 0;
    for (size_t i = 0; i < part && i < f_.newKey.size(); ++i)
        at += f_.newKey[i].width;
    return part < f_.newKey.size() && at < instrument.size()
               ? instrument.substr(at, f_.newKey[part].width)
               : std::string();
}

// As defined here, a book shows each part exactly as it keeps it, and this always succeeds.
bool QuoteMarket::shownPart(size_t part, const std::string &instrument, std::string &shown) const
{
    shown = partOf(instrument, part);
    return true;
}

// As defined here, the part as shown is kept unchanged, and this always succeeds.
bool QuoteMarket::keptPart(size_t, const std::string &, const std::string &shown,
                           std::string &kept) const
{
    kept = shown;
    return true;
}

// A control command's word for a padded part gets blanks on the right up to the field width; a
// word of 3 letters in a 9-wide field gets 6 blanks. Other words are returned as they are.
std::string QuoteMarket::typedPart(size_t part, const std::string &word, const std::string &) const
{
    if (part < f_.newKey.size() && desk_.keyParts[part].padded &&
        word.size() < f_.newKey[part].width)
        return word + std::string(f_.newKey[part].width - word.size(), ' ');
    return word;
}

// The reference is the best quote on the opposite side, or else lastRate; with no reference, or a
// range of 0 or less, nothing is outside. With a rangeUnit of 100, a range of 5 and a reference of
// 16500, a rate of 17000 passes (a difference of 500 is not over 500), but 17001 is refused.
bool QuoteMarket::outsideRange(const Key &key, long long rate, int range) const
{
    if (range <= 0)
        return false;
    long long reference = -1;
    const Key other{key.index, key.instrument, key.side == 'B' ? 'S' : 'B'};
    auto book = books_.find(other);
    if (book != books_.end() && !book->second.empty())
        reference = book->second.front().rate;
    else if (!lastRate(key, reference))
        reference = -1;
    return reference >= 0 && std::llabs(rate - reference) > desk_.rangeUnit * range;
}

// Remembers a refusal by user and quote ticket. The next try of the same quote is then passed on
// as confirming and is forgotten at once, so only that one try confirms. The firm's range is 0
// when no company ranges are set.
bool QuoteMarket::outsideRange(const Key &key, long long rate, const std::string &user,
                               const std::string &ticket, const std::string &rangeField)
{
    const auto quote = std::make_pair(user, ticket);
    const int company = companyRanges_ ? companyRanges_->range(firmOf(user), desk_.name) : 0;
    const bool confirming = refused0048_.erase(quote) > 0;
    if (!outsideRange(key, rate, QuoteRangeLimit(rangeField, company, confirming)))
        return false;
    refused0048_.insert(quote);
    return true;
}

// Each insert gets a new order, so a quote that enters again, such as a changed one, stands behind
// the quotes already at its rate. A quote without a user, loaded from the file, gets no entry in
// dealerTickets_, so find never reaches it. Erasing from gone_ stops a ticket that is back in a
// book from being reported gone.
void QuoteMarket::insert(const Key &key, BookQuote q)
{
    q.order = ++order_;
    ticketKeys_[q.bookTicket] = key;
    if (!q.user.empty())
        dealerTickets_[{q.user, q.ticket}] = q.bookTicket;
    gone_.erase(q.bookTicket);
    BookSide &book = books_[key];
    // The side stands in its order: the place after every quote that ranks
    // before this one or with it.
    const auto pos =
        std::upper_bound(book.begin(), book.end(), q, [&](const BookQuote &a, const BookQuote &b) {
            return ranksBefore(key.side, a, b);
        });
    book.insert(pos, q);
    keepQuote(key, q);
}

// The caller still has to erase the quote from its side, and must call this first while q is still
// valid. ticketKeys_ keeps the ticket's key, and gone_ records whether the quantity was used up by
// deals or withdrawn, along with the firm shown.
void QuoteMarket::removed(const BookQuote &q, const Key &key, bool usedUp)
{
    ticketKeys_[q.bookTicket] = key;
    gone_[q.bookTicket] = Gone{usedUp, shownFirm(q)};
    logic_.dayStore().erase(booksSection(), q.bookTicket);
}

void QuoteMarket::keepQuote(const Key &key, const BookQuote &q)
{
    DayStore::Entry e = quoteEntry(key, q);
    logic_.dayStore().put(booksSection(), e.key, std::move(e.lines));
}

// Goes from the dealer's own quote ticket to the book ticket, then to the key, then scans that
// side. A ticket whose quote has left the book is found in ticketKeys_ but not in the scan, so the
// result is false. where holds only until the side changes.
bool QuoteMarket::find(const std::string &user, const std::string &ticket, Key &key,
                       size_t &where) const
{
    const auto mine = dealerTickets_.find({user, ticket});
    const auto known =
        mine == dealerTickets_.end() ? ticketKeys_.end() : ticketKeys_.find(mine->second);
    const auto b = known == ticketKeys_.end() ? books_.end() : books_.find(known->second);
    if (b == books_.end())
        return false;
    for (size_t i = 0; i < b->second.size(); ++i) {
        const BookQuote &q = b->second[i];
        if (q.bookTicket == mine->second && q.user == user && q.ticket == ticket) {
            key = b->first;
            where = i;
            return true;
        }
    }
    return false;
}

bool QuoteMarket::nextBookTicket(std::string &ticket)
{
    return bookTickets_.next(ticket);
}

// A trade ticket is kTradeTicketLetter followed by the counter's digits; false when the counter
// can give no more.
bool QuoteMarket::drawTradeTicket(std::string &ticket)
{
    std::string digits;
    if (!tradeTickets_.next(digits))
        return false;
    ticket = kTradeTicketLetter + digits;
    return true;
}

// Each part with a values list must hold one of its values; parts without a list pass here and are
// checked against the market's own lists.
bool QuoteMarket::valuesAllowed(const std::string &instrument) const
{
    size_t at = 0;
    for (size_t i = 0; i < desk_.keyParts.size(); ++i) {
        const std::vector<std::string> &values = desk_.keyParts[i].values;
        const std::string part = instrument.substr(at, f_.newKey[i].width);
        if (!values.empty() && std::find(values.begin(), values.end(), part) == values.end())
            return false;
        at += f_.newKey[i].width;
    }
    return true;
}

// Builds the instrument from the new quote's key fields; returns "0002" at the first part that is
// not readable, otherwise empty.
std::string QuoteMarket::instrumentOf(const std::string &record, std::string &instrument) const
{
    instrument.clear();
    for (size_t i = 0; i < f_.newKey.size(); ++i) {
        const std::string text = fieldAt(record, f_.newKey[i]);
        if (!partReadable(i, text))
            return "0002";
        instrument += text;
    }
    return std::string();
}

// The steps run in order: form (0002), rights (0004), market and counterparties, quantity and
// repeated ticket (0002), the 0048 range and the book ticket. Only then does the quote enter the
// book; the reply goes out first and the broadcast after it.
void QuoteMarket::newQuote(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string seq = fieldAt(r, f_.newSeq);
    const std::string ticket = fieldAt(r, f_.newTicket);
    const std::string count = fieldAt(r, f_.newCount);
    long long rate = 0;
    // A count that is not all digits gives -1, which fails the n < 0 test.
    const int n = allDigits(count) ? std::atoi(count.c_str()) : -1;
    const std::string side = fieldAt(r, f_.newSide);
    const size_t fixed = f_.newQuote.length;
    std::string instrument;
    // The ticket must be "Q" and four digits, such as "Q0012"; "Q0000" is kept for deleting all
    // quotes.
    if (r.size() < fixed || !allDigits(seq) || ticket.size() != 5 || ticket[0] != 'Q' ||
        !allDigits(ticket.substr(1)) || ticket == kAllQuotes ||
        !instrumentOf(r, instrument).empty() || (side != "B" && side != "S") ||
        !allDigits(fieldAt(r, f_.newQty)) || !parseQuoteRate(fieldAt(r, f_.newRate), rate) ||
        !allDigits(fieldAt(r, f_.newRange)) || n < 0 ||
        r.size() != fixed + f_.counterpartyWidth * size_t(n)) {
        logic_.send(out, req.terminal, reply(req, "0002", seq, 0));
        return;
    }
    if (!mayTrade(req.user)) {
        logic_.send(out, req.terminal, reply(req, "0004", seq, 0));
        return;
    }
    Key key{fieldAt(r, f_.newIndex), instrument, side[0]};
    size_t listedAt = 0;
    const size_t listed = listedPart(listedAt);
    // The market is asked about the value of the first part that has no values list (empty when
    // every part has values), together with the index, the rate and the named firms.
    MarketTerms terms{key.index,
                      listed == std::string::npos
                          ? std::string()
                          : instrument.substr(listedAt, f_.newKey[listed].width),
                      rate};
    // Item i starts at fixed + counterpartyWidth × i, and the item's ContraBroker spot is measured
    // from there.
    for (int i = 0; i < n; ++i)
        terms.firms.push_back(
            fieldAt(r.substr(fixed + f_.counterpartyWidth * size_t(i)), f_.counterparty));
    std::string refused = valuesAllowed(instrument) && listedInstrument(instrument)
                              ? logic_.data().marketRefusal(desk_.name, terms)
                              : kNotInMarket;
    // A list that names only his own firm or firms outside the market shows
    // the quote to nobody: as good as naming no firm at all.
    if (refused.empty() && n > 0 && dealingFirms(firmOf(req.user), terms.firms).empty())
        refused = kNoSuchFirm;
    if (!refused.empty()) {
        logic_.send(out, req.terminal, reply(req, refused, seq, 0));
        return;
    }
    Key existing;
    size_t where = 0;
    const int quantity = std::atoi(fieldAt(r, f_.newQty).c_str());
    // Asking for the same ticket again while its quote is still in a book is refused 0002, not
    // treated as a change.
    if (quantity < 1 || find(req.user, ticket, existing, where)) {
        logic_.send(out, req.terminal, reply(req, "0002", seq, 0));
        return;
    }
    // The sequence number and the quote number ("Q0012" gives 12) are noted before the range
    // check, so a quote refused 0048 still counts them.
    logic_.noteNumber(req.user, "TicketNumber", std::atoi(seq.c_str()));
    logic_.noteNumber(req.user, desk_.quoteNumber, std::atoi(ticket.substr(1).c_str()));
    if (outsideRange(key, rate, req.user, ticket, fieldAt(r, f_.newRange))) {
        logic_.send(out, req.terminal, reply(req, "0048", seq, 0));
        return;
    }
    BookQuote q;
    if (!nextBookTicket(q.bookTicket)) {
        logic_.send(out, req.terminal, reply(req, kNumbersUsedUp, seq, 0));
        return;
    }
    q.user = req.user;
    q.firm = firmOf(req.user);
    q.formID = req.formID();
    q.ticket = ticket;
    q.quantity = quantity;
    q.rate = rate;
    // Any value other than "N" makes the quote anonymous.
    q.anonymous = fieldAt(r, f_.newAnonymous) != "N";
    q.counterparties = terms.firms;
    insert(key, q);
    logic_.send(out, req.terminal, reply(req, "0000", seq, quantity));
    broadcast(key, out);
}

// Changes a quote's quantity by a signed amount and may also change its rate. The market is asked
// only about the new rate. The range check is applied only when the rate moves, and under the
// quote's own ticket, so a confirming retry matches the earlier refusal.
void QuoteMarket::modifyQuote(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string seq = fieldAt(r, f_.modifySeq);
    const std::string change = fieldAt(r, f_.change);
    long long rate = 0;
    // A negative change fills the field with a leading '-'; in a four-wide field, "-005" means 5
    // fewer.
    const bool signedChange =
        change.size() == f_.change.width && change[0] == '-' && allDigits(change.substr(1));
    if (r.size() != f_.modify.length || !allDigits(seq) || !(allDigits(change) || signedChange) ||
        !parseQuoteRate(fieldAt(r, f_.modifyRate), rate) ||
        !allDigits(fieldAt(r, f_.modifyRange))) {
        logic_.send(out, req.terminal, reply(req, "0002", seq, 0));
        return;
    }
    logic_.noteNumber(req.user, "TicketNumber", std::atoi(seq.c_str()));
    Key key;
    size_t where = 0;
    if (!find(req.user, fieldAt(r, f_.modifyTicket), key, where)) {
        logic_.send(out, req.terminal, reply(req, "0007", seq, 0));
        return;
    }
    // A copy, because the side is erased from below before the quote goes back in.
    BookQuote q = books_[key][where];
    const std::string refused = logic_.data().marketRefusal(desk_.name, MarketTerms{"", "", rate});
    if (!refused.empty()) {
        logic_.send(out, req.terminal, reply(req, refused, seq, q.quantity));
        return;
    }
    if (rate != q.rate && outsideRange(key, rate, req.user, q.ticket, fieldAt(r, f_.modifyRange))) {
        logic_.send(out, req.terminal, reply(req, "0048", seq, q.quantity));
        return;
    }
    // For example, 10 with a change of "-010" gives 0, and the quote leaves the book; 10 with
    // "0990" gives 1000, which is over 999 and refused.
    const int quantity = q.quantity + std::atoi(change.c_str());
    if (quantity > 999) {
        logic_.send(out, req.terminal, reply(req, "0002", seq, q.quantity));
        return;
    }
    BookSide &book = books_[key];
    book.erase(book.begin() + long(where));
    if (quantity < 1)
        removed(q, key, false);
    if (quantity >= 1) {
        // The quote keeps its place only when its rate is unchanged and its quantity does not
        // grow. For example, 10 at 16500 cut to 6 keeps its place; raised to 12, or moved to
        // 16400, it enters again behind the quotes of its rate.
        const bool keepsPlace = rate == q.rate && quantity <= q.quantity;
        q.quantity = quantity;
        q.anonymous = fieldAt(r, f_.modifyAnonymous) != "N";
        q.formID = req.formID();
        if (keepsPlace) {
            book.insert(book.begin() + long(where), q);
            keepQuote(key, q);
        } else {
            q.rate = rate;
            insert(key, q);
        }
    }
    logic_.send(out, req.terminal, reply(req, "0000", seq, quantity < 0 ? 0 : quantity));
    broadcast(key, out);
}

// "Q0000" withdraws every quote of the asking window in every book; any other ticket withdraws one
// quote, and an unknown ticket is answered 0003. Each book that changed is broadcast after the
// reply.
void QuoteMarket::deleteQuote(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string seq = fieldAt(r, f_.removeSeq);
    const std::string ticket = fieldAt(r, f_.removeTicket);
    if (r.size() != f_.remove.length || !allDigits(seq) || ticket.empty()) {
        logic_.send(out, req.terminal, reply(req, "0002", seq, 0));
        return;
    }
    logic_.noteNumber(req.user, "TicketNumber", std::atoi(seq.c_str()));
    std::vector<Key> changed;
    if (ticket == kAllQuotes) {
        // The quotes of the window that asked, not those of the dealer's other windows.
        for (auto &b : books_) {
            auto &book = b.second;
            const size_t before = book.size();
            book.erase(std::remove_if(book.begin(), book.end(),
                                      [&](const BookQuote &q) {
                                          const bool mine =
                                              q.user == req.user && q.formID == req.formID();
                                          if (mine)
                                              removed(q, b.first, false);
                                          return mine;
                                      }),
                       book.end());
            if (book.size() != before)
                changed.push_back(b.first);
        }
    } else {
        Key key;
        size_t where = 0;
        if (!find(req.user, ticket, key, where)) {
            logic_.send(out, req.terminal, reply(req, "0003", seq, 0));
            return;
        }
        // removed must see the quote before the erase below makes it invalid.
        removed(books_[key][where], key, false);
        books_[key].erase(books_[key].begin() + long(where));
        changed.push_back(key);
    }
    logic_.send(out, req.terminal, reply(req, "0000", seq, 0));
    for (const Key &k : changed)
        broadcast(k, out);
}

// A quote that names no counterparties shows to every firm; otherwise it shows only to its own
// firm and to the firms it names.
bool QuoteMarket::visibleTo(const BookQuote &q, const std::string &firm)
{
    return q.counterparties.empty() || q.firm == firm ||
           std::find(q.counterparties.begin(), q.counterparties.end(), firm) !=
               q.counterparties.end();
}

// The book of one side as the given firm sees it: the quotes visible to that firm, in rank order
// and at most 9, with the instrument parts written as the market shows them.
RecordBuilder QuoteMarket::bookRecord(const Key &key, const std::string &firm) const
{
    RecordBuilder record = logic_.record(f_.book, "00000000", "0000");
    int n = 0;
    auto book = books_.find(key);
    if (book != books_.end())
        for (const BookQuote &q : book->second) {
            if (n == 9)
                break; // the count is one digit
            if (!visibleTo(q, firm))
                continue;
            record.add(entry(q, firm, f_.entryWidth, f_.entryTicket, f_.entryFirm, f_.entryRate,
                             f_.entryQty));
            ++n;
        }
    record.set(f_.bookProduct, desk_.productDigit)
        .set(f_.bookSide, std::string(1, key.side))
        .set(f_.bookCount, std::to_string(n));
    if (indexed())
        record.set(f_.bookIndex, key.index);
    for (size_t i = 0; i < f_.bookKey.size(); ++i) {
        std::string shown;
        // A part the market can no longer show leaves its field blank.
        if (shownPart(i, key.instrument, shown))
            record.set(f_.bookKey[i], shown);
    }
    return record;
}

// Builds one book entry, used both for the broadcast items and for the file's entries through
// their own spots. An anonymous quote shows "XXXX" to any firm but its own, and the quantity fills
// the width of its spot.
RecordBuilder QuoteMarket::entry(const BookQuote &q, const std::string &firm, size_t width,
                                 const FieldSpot &ticket, const FieldSpot &dealer,
                                 const FieldSpot &rate, const FieldSpot &qty) const
{
    RecordBuilder e = RecordBuilder::item(width);
    e.set(ticket, q.bookTicket)
        .set(dealer, q.anonymous && q.firm != firm ? "XXXX" : q.firm)
        .set(rate, quoteRateText(q.rate))
        .set(qty, zeroPadded(q.quantity, int(qty.width)));
    return e;
}

// logic_.broadcast is given a user's firm and a firm's book record; the record differs by firm
// through visibleTo and anonymity.
void QuoteMarket::broadcast(const Key &key, std::vector<Envelope> &out) const
{
    logic_.broadcast(
        out, [this](const std::string &user) { return firmOf(user); },
        [this, &key](const std::string &firm) { return bookRecord(key, firm); });
}

// lower_bound on (user, "") reaches the first of the user's refused tickets, and the loop erases
// his tickets up to the next user. Every quote he entered leaves its book, and each book that
// changed is broadcast.
void QuoteMarket::userGone(const std::string &user, std::vector<Envelope> &out)
{
    for (auto it = refused0048_.lower_bound(std::make_pair(user, std::string()));
         it != refused0048_.end() && it->first == user;)
        it = refused0048_.erase(it);
    std::vector<Key> changed;
    for (auto &b : books_) {
        auto &book = b.second;
        const size_t before = book.size();
        book.erase(std::remove_if(book.begin(), book.end(),
                                  [&](const BookQuote &q) {
                                      if (q.user == user)
                                          removed(q, b.first, false);
                                      return q.user == user;
                                  }),
                   book.end());
        if (book.size() != before)
            changed.push_back(b.first);
    }
    for (const Key &k : changed)
        broadcast(k, out);
}

// One line for each rank level of each instrument, with buy level i and sell level i side by side;
// a side with fewer quotes leaves its entry blank on the extra lines. Unlike the book broadcast,
// the file has no limit of 9 quotes. Lines end with "\r\n", and a line that logic_.made returns
// empty is left out.
std::string QuoteMarket::quoteFile(const std::string &user) const
{
    const std::string firm = firmOf(user);
    std::string file;
    std::map<std::pair<std::string, std::string>, int> done;
    for (const auto &b : books_) {
        const std::pair<std::string, std::string> node(b.first.index, b.first.instrument);
        // The map holds the buy key before the sell key of the same instrument, and the count is 0
        // only on the first visit, so each instrument is written once, from whichever side is met
        // first.
        if (done[node]++)
            continue;
        std::vector<const BookQuote *> sides[2];
        for (int s = 0; s < 2; ++s) {
            auto book = books_.find(Key{node.first, node.second, s == 0 ? 'B' : 'S'});
            if (book == books_.end())
                continue;
            for (const BookQuote &q : book->second)
                if (visibleTo(q, firm))
                    sides[s].push_back(&q);
        }
        const size_t levels = std::max(sides[0].size(), sides[1].size());
        for (size_t i = 0; i < levels; ++i) {
            RecordBuilder line = RecordBuilder::line(desk_.quoteFile, f_.fileLine);
            if (indexed())
                line.set(f_.fileIndex, node.first);
            for (size_t k = 0; k < f_.fileKey.size(); ++k) {
                std::string shown;
                if (shownPart(k, node.second, shown))
                    line.set(f_.fileKey[k], shown);
            }
            for (int s = 0; s < 2; ++s) {
                if (i >= sides[s].size())
                    continue;
                const std::string e =
                    logic_.made(entry(*sides[s][i], firm, f_.fileEntry, f_.fileTicket, f_.fileFirm,
                                      f_.fileRate, f_.fileQty));
                line.set(s ? f_.fileSell : f_.fileBuy, e);
            }
            const std::string made = logic_.made(line);
            if (!made.empty())
                file += made + "\r\n";
        }
    }
    return file;
}

// Takes quantity from the quote at position at. The caller must pass a valid position and a
// quantity no larger than the quote's, because neither is checked here. The owner's notice names
// his own quote ticket and the taker's firm; the taker's notice names the book ticket and the firm
// as it is shown.
void QuoteMarket::deal(const Key &key, size_t at, int quantity, const Taker &taker,
                       std::vector<Envelope> &out)
{
    BookSide &book = books_[key];
    // q refers into the side, and notice uses it, so every use happens before the quote is erased
    // below.
    BookQuote &q = book[at];
    const std::string time = logic_.hhmmss();
    const std::string shown = shownFirm(q);
    // The deal notice of one party: the other party's firm as he is shown it.
    auto notice = [&](const std::string &formID, const std::string &quote,
                      const std::string &party) {
        RecordBuilder b = logic_.record(f_.deal, formID, "0000");
        b.set(f_.dealTicket, taker.ticket)
            .set(f_.dealBook, q.bookTicket)
            .set(f_.dealQuote, quote)
            .set(f_.dealParty, party)
            .set(f_.dealQty, zeroPadded(quantity, 3))
            .set(f_.dealRate, quoteRateText(q.rate))
            .set(f_.dealTime, time);
        return b;
    };
    if (!q.user.empty())
        logic_.push(q.user, notice(q.formID, q.ticket, taker.firm), out);
    // A trader korzgw chose for a firm asked for nothing: his deal line tells him.
    if (!taker.user.empty() && !taker.formID.empty())
        logic_.push(taker.user, notice(taker.formID, q.bookTicket, shown), out);
    Deal made = dealOf(key, q, quantity, taker, time);
    // A deal on a sell quote has its owner as the seller, so the seller is named first.
    lastDeal_ = dealMade(made, key.side != 'B', out);
    q.quantity -= quantity;
    // A quote used up to 0 is recorded as gone with usedUp true; a part-filled quote keeps its
    // place and stores its new quantity.
    if (q.quantity == 0) {
        removed(q, key, true);
        book.erase(book.begin() + long(at));
    } else {
        keepQuote(key, q);
    }
    broadcast(key, out);
    if (dealListener_)
        dealListener_(made, out);
}

// Splits the instrument into its key parts by the new quote's widths; std::min keeps substr from
// starting past the end of a short instrument.
Deal QuoteMarket::dealOf(const Key &key, const BookQuote &q, int quantity, const Taker &taker,
                         const std::string &time) const
{
    Deal d;
    d.index = key.index;
    size_t at = 0;
    for (const FieldSpot &part : f_.newKey) {
        d.key.push_back(key.instrument.substr(std::min(at, key.instrument.size()), part.width));
        at += part.width;
    }
    d.rate = q.rate;
    d.quantity = quantity;
    d.date = logic_.today();
    d.time = time;
    // The quote's owner buys on a buy quote; the taker does the opposite.
    const DealParty owner{q.user, q.firm, q.user.empty() ? q.bookTicket : q.ticket, shownFirm(q),
                          q.bookTicket};
    const DealParty takerParty{taker.user, taker.firm, taker.ticket, taker.firm};
    d.buyer = key.side == 'B' ? owner : takerParty;
    d.seller = key.side == 'B' ? takerParty : owner;
    return d;
}

int QuoteMarket::dealMade(Deal &deal, bool sellerFirst, std::vector<Envelope> &out)
{
    return deals_.dealMade(desk_.deals, deal, sellerFirst, out);
}

// Empty, meaning no refusal, when no quota book is set.
std::string QuoteMarket::quotaRefusal(const Deal &deal, const std::string &asker,
                                      std::string &why) const
{
    return quotas_ ? quotas_->refusal(desk_.deals, deal, asker, why) : std::string();
}

// Records a deal that took no quantity from a book; dealMade takes a non-const reference, so it
// works on a copy, and the listener receives that copy.
void QuoteMarket::dealtOffBook(const Deal &deal, bool sellerFirst, std::vector<Envelope> &out)
{
    Deal made = deal;
    dealMade(made, sellerFirst, out);
    if (dealListener_)
        dealListener_(made, out);
}

// find, unlike the books_[key] used elsewhere, creates no empty book for a key that has none.
const BookSide &QuoteMarket::side(const std::string &index, const std::string &instrument,
                                  char side) const
{
    auto b = books_.find(Key{index, instrument, side});
    return b == books_.end() ? kNoQuotes : b->second;
}

} // namespace korzgw
