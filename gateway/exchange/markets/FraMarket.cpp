#include "exchange/markets/FraMarket.h"

#include "stores/GatewayText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace korzgw
{

namespace
{

const std::vector<FraQuote> kNoQuotes;

// The quote number of a delete that means all quotes of the window; never a
// quote's own number.
const char *const kAllQuotes = "Q0000";

bool better(char side, const FraQuote &a, const FraQuote &b)
{
    if (a.rate != b.rate)
        return side == 'B' ? a.rate > b.rate : a.rate < b.rate;
    return a.order < b.order;
}

} // namespace

FraMarket::Fields::Fields(RecordFields &f)
{
    const DeskBookRow &d = kFraDesk;
    newQuote = f.shape(d.newQuote);
    newSeq = f.spot(d.newQuote, "SeqNo");
    newTicket = f.spot(d.newQuote, "QuoteID");
    newContract = f.spot(d.newQuote, d.contractField);
    newSide = f.spot(d.newQuote, d.sideField);
    newQty = f.spot(d.newQuote, "Quantity");
    newRate = f.spot(d.newQuote, "Rate");
    newAnonymous = f.spot(d.newQuote, "Anonymous");
    newRange = f.spot(d.newQuote, "QuoteRange");
    newIndex = f.spot(d.newQuote, d.indexField);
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
    bookContract = f.spot(d.bookChanged, d.contractField);
    bookSide = f.spot(d.bookChanged, d.sideField);
    bookIndex = f.spot(d.bookChanged, d.indexField);
    bookCount = f.spot(d.bookChanged, "GroupCount");
    entryTicket = f.itemSpot(d.bookChanged, "QuoteID");
    entryFirm = f.itemSpot(d.bookChanged, "ContraBroker");
    entryRate = f.itemSpot(d.bookChanged, "Rate");
    entryQty = f.itemSpot(d.bookChanged, "Quantity");
    entryWidth = f.itemWidth(d.bookChanged);
    cleared = f.shape(d.booksCleared);
    clearedProduct = f.spot(d.booksCleared, "ProductDigit");
    trade = f.shape(d.trade);
    tradeFlag = f.spot(d.trade, "ResendFlag");
    tradeSeq = f.spot(d.trade, "SeqNo");
    tradeTicket = f.spot(d.trade, "TradeTicket");
    tradeQuote = f.spot(d.trade, "QuoteID");
    tradeRate = f.spot(d.trade, "Rate");
    tradeQty = f.spot(d.trade, "Quantity");
    tradeReply = f.shape(d.tradeReply);
    ackSeq = f.spot(d.tradeReply, "SeqNo");
    ackTicket = f.spot(d.tradeReply, "TradeTicket");
    ackBook = f.spot(d.tradeReply, "BookTicket");
    ackQuote = f.spot(d.tradeReply, "QuoteID");
    deal = f.shape(d.dealNotice);
    dealTicket = f.spot(d.dealNotice, "TradeTicket");
    dealBook = f.spot(d.dealNotice, "BookTicket");
    dealQuote = f.spot(d.dealNotice, "QuoteID");
    dealParty = f.spot(d.dealNotice, "ContraBroker");
    dealQty = f.spot(d.dealNotice, "Quantity");
    dealRate = f.spot(d.dealNotice, "Rate");
    dealTime = f.spot(d.dealNotice, "DealTime");
    deleteGone = f.shape(d.deleteGone);
    goneBook = f.spot(d.deleteGone, "BookTicket");
    goneQuote = f.spot(d.deleteGone, "QuoteID");
}

FraMarket::FraMarket(ExchangeLogic &logic)
    : logic_(logic), f_(logic.fields()), board_(logic), ownDeals_(new DealFile(logic)),
      deals_(ownDeals_.get())
{
    board_.readDeals(*deals_);
}

void FraMarket::useDeals(DealFile &deals)
{
    deals_ = &deals;
    board_.readDeals(deals);
}

bool FraMarket::load(const std::string &quoteFile, const std::string &previousDeals,
                     std::string &error)
{
    std::istringstream lines(quoteFile);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line.size() != 46) {
            error = "FRA quote line " + std::to_string(n) + " is not 46 bytes";
            return false;
        }
        for (int s = 0; s < 2; ++s) {
            const std::string e = line.substr(6 + 20 * size_t(s), 20);
            if (trimBlanks(e).empty())
                continue;
            FraQuote q;
            q.bookTicket = e.substr(0, 5);
            q.ticket = q.bookTicket;
            q.firm = e.substr(5, 4);
            q.quantity = std::atoi(e.substr(17, 3).c_str());
            q.anonymous = false;
            if (!parseFraRate(e.substr(9, 8), q.rate) || !allDigits(q.bookTicket)) {
                error = "FRA quote line " + std::to_string(n) + ": no ticket or rate";
                return false;
            }
            bookTickets_.continueAfter(std::atoll(q.bookTicket.c_str()));
            insert(Key{line.substr(0, 2), line.substr(2, 4), s == 0 ? 'B' : 'S'}, q);
        }
    }
    // The day before's deals: their last rates are its closes.
    std::istringstream deals(previousDeals);
    while (std::getline(deals, line)) {
        long long rate = 0;
        // time, ticket, buyer, seller, then the instrument: index and contract
        if (line.size() >= 42 && parseFraRate(line.substr(31, 8), rate))
            board_.setClose(line.substr(19, 2), line.substr(21, 4), rate);
    }
    return true;
}

void FraMarket::install()
{
    logic_.setHandler(kFraDesk.newQuote, [this](ExchangeLogic &, const Request &r,
                                                std::vector<Envelope> &out) { newQuote(r, out); });
    logic_.setHandler(kFraDesk.modifyQuote,
                      [this](ExchangeLogic &, const Request &r, std::vector<Envelope> &out) {
                          modifyQuote(r, out);
                      });
    logic_.setHandler(kFraDesk.deleteQuote,
                      [this](ExchangeLogic &, const Request &r, std::vector<Envelope> &out) {
                          deleteQuote(r, out);
                      });
    // A refusal ordered through "fail" answers as the quote window expects.
    for (const char *code : {kFraDesk.newQuote, kFraDesk.modifyQuote, kFraDesk.deleteQuote})
        logic_.setFailureReply(
            code, [this](const ExchangeLogic &, const Request &r, const std::string &error) {
                const FieldSpot &seq = r.funCode() == kFraDesk.newQuote      ? f_.newSeq
                                       : r.funCode() == kFraDesk.modifyQuote ? f_.modifySeq
                                                                             : f_.removeSeq;
                return logic_.made(reply(r, error, fieldAt(r.record, seq), 0));
            });
    logic_.addUserGone(
        [this](const std::string &user, std::vector<Envelope> &out) { userGone(user, out); });
    installTrading();
    for (DayCounter *c : counters())
        logic_.dayCounters().add(*c);
    answered_.keepIn(logic_.dayStore(), "fra-book-resends");
}

RecordBuilder FraMarket::reply(const Request &req, const std::string &error, const std::string &seq,
                               int quantity) const
{
    RecordBuilder b = logic_.record(f_.reply, req.formID(), error);
    b.set(f_.replySeq, seq).set(f_.replyQty, zeroPadded(quantity < 0 ? 0 : quantity, 3));
    return b;
}

std::string FraMarket::firmOf(const std::string &user) const
{
    const GatewayUser *u = logic_.data().findUser(user);
    return u ? u->firm : std::string();
}

bool FraMarket::mayTrade(const std::string &user) const
{
    const GatewayUser *u = logic_.data().findUser(user);
    if (!u)
        return false;
    const unsigned long long rights = std::strtoull(u->userType.c_str(), nullptr, 10);
    return (rights & kFraDesk.userRight) && firmInMarket(u->firm);
}

bool FraMarket::firmInMarket(const std::string &firm) const
{
    const GatewayFirm *f = logic_.data().findFirm(firm);
    return f && (std::strtoull(f->brokerType.c_str(), nullptr, 10) & kFraDesk.firmMarket);
}

bool FraMarket::outsideRange(const Key &key, long long rate, int range) const
{
    if (range <= 0)
        return false;
    long long reference = -1;
    const Key other{key.index, key.contract, key.side == 'B' ? 'S' : 'B'};
    auto book = books_.find(other);
    if (book != books_.end() && !book->second.empty())
        reference = book->second.front().rate;
    else if (!deals_->lastFraRate(key.index, key.contract, reference) &&
             !board_.previousClose(key.index, key.contract, reference))
        reference = -1;
    // A basis point is 0.01 of a rate in percent: 100 ten-thousandths.
    return reference >= 0 && std::llabs(rate - reference) > 100LL * range;
}

void FraMarket::insert(const Key &key, FraQuote q)
{
    q.order = ++order_;
    ticketKeys_[q.bookTicket] = key;
    gone_.erase(q.bookTicket);
    std::vector<FraQuote> &book = books_[key];
    auto pos = std::find_if(book.begin(), book.end(),
                            [&](const FraQuote &o) { return better(key.side, q, o); });
    book.insert(pos, q);
}

bool FraMarket::find(const std::string &user, const std::string &ticket, Key &key,
                     size_t &where) const
{
    for (const auto &b : books_)
        for (size_t i = 0; i < b.second.size(); ++i)
            if (b.second[i].user == user && b.second[i].ticket == ticket) {
                key = b.first;
                where = i;
                return true;
            }
    return false;
}

bool FraMarket::nextBookTicket(std::string &ticket)
{
    return bookTickets_.next(ticket);
}

bool FraMarket::drawTradeTicket(std::string &ticket)
{
    std::string digits;
    if (!tradeTickets_.next(digits))
        return false;
    ticket = "T" + digits;
    return true;
}

void FraMarket::newQuote(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string seq = fieldAt(r, f_.newSeq);
    const std::string ticket = fieldAt(r, f_.newTicket);
    const std::string count = fieldAt(r, f_.newCount);
    long long rate = 0;
    const int n = allDigits(count) ? std::atoi(count.c_str()) : -1;
    const std::string side = fieldAt(r, f_.newSide);
    const size_t fixed = f_.newQuote.length;
    if (r.size() < fixed || !allDigits(seq) || ticket.size() != 5 || ticket[0] != 'Q' ||
        !allDigits(ticket.substr(1)) || ticket == kAllQuotes ||
        !allDigits(fieldAt(r, f_.newContract)) || (side != "B" && side != "S") ||
        !allDigits(fieldAt(r, f_.newQty)) || !parseFraRate(fieldAt(r, f_.newRate), rate) ||
        !allDigits(fieldAt(r, f_.newRange)) || n < 0 ||
        r.size() != fixed + f_.counterpartyWidth * size_t(n)) {
        logic_.send(out, req.terminal, reply(req, "0002", seq, 0));
        return;
    }
    if (!mayTrade(req.user)) {
        logic_.send(out, req.terminal, reply(req, "0004", seq, 0));
        return;
    }
    Key key{fieldAt(r, f_.newIndex), fieldAt(r, f_.newContract), side[0]};
    MarketTerms terms{key.index, key.contract, rate};
    for (int i = 0; i < n; ++i)
        terms.firms.push_back(
            fieldAt(r.substr(fixed + f_.counterpartyWidth * size_t(i)), f_.counterparty));
    const std::string refused = logic_.data().marketRefusal(kFraBook, terms);
    if (!refused.empty()) {
        logic_.send(out, req.terminal, reply(req, refused, seq, 0));
        return;
    }
    Key existing;
    size_t where = 0;
    const int quantity = std::atoi(fieldAt(r, f_.newQty).c_str());
    if (quantity < 1 || find(req.user, ticket, existing, where)) {
        logic_.send(out, req.terminal, reply(req, "0002", seq, 0));
        return;
    }
    logic_.noteNumber(req.user, "TicketNumber", std::atoi(seq.c_str()));
    logic_.noteNumber(req.user, "FraQuoteNumber", std::atoi(ticket.substr(1).c_str()));
    if (outsideRange(key, rate, std::atoi(fieldAt(r, f_.newRange).c_str()))) {
        logic_.send(out, req.terminal, reply(req, "0048", seq, 0));
        return;
    }
    FraQuote q;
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
    q.anonymous = fieldAt(r, f_.newAnonymous) != "N";
    q.counterparties = terms.firms;
    insert(key, q);
    logic_.send(out, req.terminal, reply(req, "0000", seq, quantity));
    broadcast(key, out);
}

void FraMarket::modifyQuote(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string seq = fieldAt(r, f_.modifySeq);
    const std::string change = fieldAt(r, f_.change);
    long long rate = 0;
    const bool signedChange =
        change.size() == f_.change.width && change[0] == '-' && allDigits(change.substr(1));
    if (r.size() != f_.modify.length || !allDigits(seq) || !(allDigits(change) || signedChange) ||
        !parseFraRate(fieldAt(r, f_.modifyRate), rate) || !allDigits(fieldAt(r, f_.modifyRange))) {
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
    FraQuote q = books_[key][where];
    const std::string refused = logic_.data().marketRefusal(kFraBook, MarketTerms{"", "", rate});
    if (!refused.empty()) {
        logic_.send(out, req.terminal, reply(req, refused, seq, q.quantity));
        return;
    }
    if (rate != q.rate && outsideRange(key, rate, std::atoi(fieldAt(r, f_.modifyRange).c_str()))) {
        logic_.send(out, req.terminal, reply(req, "0048", seq, q.quantity));
        return;
    }
    const int quantity = q.quantity + std::atoi(change.c_str());
    if (quantity > 999) {
        logic_.send(out, req.terminal, reply(req, "0002", seq, q.quantity));
        return;
    }
    std::vector<FraQuote> &book = books_[key];
    book.erase(book.begin() + long(where));
    if (quantity < 1)
        removed(q.bookTicket, key, false);
    if (quantity >= 1) {
        const bool keepsPlace = rate == q.rate && quantity <= q.quantity;
        q.quantity = quantity;
        q.anonymous = fieldAt(r, f_.modifyAnonymous) != "N";
        q.formID = req.formID();
        if (keepsPlace)
            book.insert(book.begin() + long(where), q);
        else {
            q.rate = rate;
            insert(key, q);
        }
    }
    logic_.send(out, req.terminal, reply(req, "0000", seq, quantity < 0 ? 0 : quantity));
    broadcast(key, out);
}

void FraMarket::deleteQuote(const Request &req, std::vector<Envelope> &out)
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
                                      [&](const FraQuote &q) {
                                          const bool mine =
                                              q.user == req.user && q.formID == req.formID();
                                          if (mine)
                                              removed(q.bookTicket, b.first, false);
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
        removed(books_[key][where].bookTicket, key, false);
        books_[key].erase(books_[key].begin() + long(where));
        changed.push_back(key);
    }
    logic_.send(out, req.terminal, reply(req, "0000", seq, 0));
    for (const Key &k : changed)
        broadcast(k, out);
}

bool FraMarket::visibleTo(const FraQuote &q, const std::string &firm)
{
    return q.counterparties.empty() || q.firm == firm ||
           std::find(q.counterparties.begin(), q.counterparties.end(), firm) !=
               q.counterparties.end();
}

RecordBuilder FraMarket::bookRecord(const Key &key, const std::string &firm) const
{
    RecordBuilder record = logic_.record(f_.book, "00000000", "0000");
    int n = 0;
    auto book = books_.find(key);
    if (book != books_.end())
        for (const FraQuote &q : book->second) {
            if (n == 9)
                break; // the count is one digit
            if (!visibleTo(q, firm))
                continue;
            record.add(RecordBuilder::item(f_.entryWidth)
                           .set(f_.entryTicket, q.bookTicket)
                           .set(f_.entryFirm, q.anonymous && q.firm != firm ? "XXXX" : q.firm)
                           .set(f_.entryRate, fraRateText(q.rate))
                           .set(f_.entryQty, zeroPadded(q.quantity, 3)));
            ++n;
        }
    record.set(f_.bookProduct, kFraDesk.productDigit)
        .set(f_.bookContract, key.contract)
        .set(f_.bookSide, std::string(1, key.side))
        .set(f_.bookIndex, key.index)
        .set(f_.bookCount, std::to_string(n));
    return record;
}

void FraMarket::broadcast(const Key &key, std::vector<Envelope> &out) const
{
    logic_.broadcast(
        out, [this](const std::string &user) { return firmOf(user); },
        [this, &key](const std::string &firm) { return bookRecord(key, firm); });
}

void FraMarket::userGone(const std::string &user, std::vector<Envelope> &out)
{
    std::vector<Key> changed;
    for (auto &b : books_) {
        auto &book = b.second;
        const size_t before = book.size();
        book.erase(std::remove_if(book.begin(), book.end(),
                                  [&](const FraQuote &q) {
                                      if (q.user == user)
                                          removed(q.bookTicket, b.first, false);
                                      return q.user == user;
                                  }),
                   book.end());
        if (book.size() != before)
            changed.push_back(b.first);
    }
    for (const Key &k : changed)
        broadcast(k, out);
}

std::string FraMarket::quoteFile(const std::string &user) const
{
    const std::string firm = firmOf(user);
    std::string file;
    std::map<std::pair<std::string, std::string>, int> done;
    for (const auto &b : books_) {
        const std::pair<std::string, std::string> node(b.first.index, b.first.contract);
        if (done[node]++)
            continue;
        std::vector<std::string> sides[2];
        for (int s = 0; s < 2; ++s) {
            auto book = books_.find(Key{node.first, node.second, s == 0 ? 'B' : 'S'});
            if (book == books_.end())
                continue;
            for (const FraQuote &q : book->second)
                if (visibleTo(q, firm))
                    sides[s].push_back(q.bookTicket +
                                       (q.anonymous && q.firm != firm ? "XXXX" : q.firm) +
                                       fraRateText(q.rate) + zeroPadded(q.quantity, 3));
        }
        const size_t levels = std::max(sides[0].size(), sides[1].size());
        for (size_t i = 0; i < levels; ++i)
            file += node.first + node.second +
                    (i < sides[0].size() ? sides[0][i] : std::string(20, ' ')) +
                    (i < sides[1].size() ? sides[1][i] : std::string(20, ' ')) + "\r\n";
    }
    return file;
}

bool FraMarket::postQuote(const std::string &firm, const std::string &index,
                          const std::string &contract, char side, int quantity,
                          const std::string &rate, bool anonymous, std::vector<Envelope> &out,
                          std::string &ticket, std::string &error)
{
    FraQuote q;
    if (!logic_.data().hasFirm(firm) || index.size() != 2 || contract.size() != 4 ||
        !allDigits(contract) || (side != 'B' && side != 'S') || quantity < 1 || quantity > 999 ||
        !parseFraRate(rate, q.rate)) {
        error = "usage: fra-quote FIRM INDEX CONTRACT B|S QTY RATE [N] (rate as 001.6500)";
        return false;
    }
    const std::string refused =
        logic_.data().marketRefusal(kFraBook, MarketTerms{index, contract, q.rate});
    if (!refused.empty()) {
        error = "the FRA market has no rate index " + index + ", contract " + contract +
                " or rate " + rate + " (" + refused + ")";
        return false;
    }
    if (!nextBookTicket(q.bookTicket)) {
        error = "the day's book tickets are used up";
        return false;
    }
    q.firm = firm;
    q.ticket = q.bookTicket;
    q.quantity = quantity;
    q.anonymous = anonymous;
    const Key key{index, contract, side};
    insert(key, q);
    broadcast(key, out);
    ticket = q.bookTicket;
    return true;
}

bool FraMarket::trade(const std::string &bookTicket, int quantity, const std::string &taker,
                      std::vector<Envelope> &out, std::string &tradeTicket, std::string &error)
{
    for (auto &b : books_) {
        auto &book = b.second;
        for (size_t i = 0; i < book.size(); ++i) {
            if (book[i].bookTicket != bookTicket)
                continue;
            FraQuote &q = book[i];
            if (quantity < 1 || quantity > q.quantity) {
                error = "the quote holds " + std::to_string(q.quantity);
                return false;
            }
            // The taker: a logged-in user, else a dealer firm, else another firm.
            std::string takerUser, takerFirm;
            if (!logic_.terminalOf(taker).empty()) {
                takerUser = taker;
                takerFirm = firmOf(taker);
            } else if (logic_.data().hasFirm(taker)) {
                takerFirm = taker;
            } else if (!taker.empty()) {
                error = taker + " is neither a logged-in user nor a dealer firm";
                return false;
            } else {
                for (const GatewayFirm &f : logic_.data().firms())
                    if (f.code != q.firm) {
                        takerFirm = f.code;
                        break;
                    }
            }
            if (!deals_->hasNumberLeft() || !drawTradeTicket(tradeTicket)) {
                error = "the day's trade tickets or deal numbers are used up";
                return false;
            }
            deal(b.first, i, quantity, Taker{takerUser, takerFirm, "00000000", tradeTicket}, out);
            return true;
        }
    }
    error = "no FRA quote with the ticket " + bookTicket;
    return false;
}

bool FraMarket::flood(const std::string &firm, const std::string &index, int count,
                      std::vector<Envelope> &out, std::string &error)
{
    std::vector<std::string> contracts;
    for (const auto &b : books_)
        if (b.first.index == index && (contracts.empty() || contracts.back() != b.first.contract))
            contracts.push_back(b.first.contract);
    if (!logic_.data().hasFirm(firm) || contracts.empty() || count < 1) {
        error = !logic_.data().hasFirm(firm) ? firm + " is no dealer firm"
                : contracts.empty()          ? "no FRA book of rate index " + index
                                             : "no changes asked for";
        return false;
    }
    for (int i = 0; i < count; ++i, ++floods_) {
        const long long n = floods_, books = static_cast<long long>(contracts.size());
        const size_t c = size_t(n % books);
        const char side = (n / books) % 2 ? 'S' : 'B';
        const Key key{index, contracts[c], side};
        // Rates in thousandths around 1.65 (buy) and 1.70 (sell), so the best
        // quote changes often; quantities 1 to 50.
        const long long rate = (side == 'B' ? 16200 : 16700) + 10 * ((n * 7) % 60);
        const int quantity = int(n % 50) + 1;
        std::vector<FraQuote> &book = books_[key];
        size_t oldest = book.size();
        int mine = 0;
        for (size_t k = 0; k < book.size(); ++k)
            if (book[k].user.empty() && book[k].firm == firm &&
                book[k].ticket == book[k].bookTicket) {
                ++mine;
                if (oldest == book.size() || book[k].order < book[oldest].order)
                    oldest = k;
            }
        FraQuote q;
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
        insert(key, q);
        broadcast(key, out);
    }
    return true;
}

int FraMarket::clear(std::vector<Envelope> &out)
{
    std::vector<Key> emptied;
    for (auto &b : books_)
        if (!b.second.empty()) {
            emptied.push_back(b.first);
            b.second.clear();
        }
    const auto logins = logic_.loggedIn();
    for (const auto &login : logins)
        logic_.send(out, login.second,
                    logic_.record(f_.cleared, "00000000", "0000")
                        .set(f_.clearedProduct, kFraDesk.productDigit));
    for (const Key &k : emptied)
        broadcast(k, out);
    return int(logins.size());
}

std::string FraMarket::describe(const std::string &index, const std::string &contract) const
{
    std::string text;
    for (char side : {'B', 'S'}) {
        text += std::string(text.empty() ? "" : " | ") + side + ":";
        for (const FraQuote &q : this->side(index, contract, side))
            text += " " + q.bookTicket + " " + q.firm + " " + (q.user.empty() ? "-" : q.user) +
                    " " + fraRateText(q.rate) + " " + zeroPadded(q.quantity, 3);
    }
    return text;
}

const std::vector<FraQuote> &FraMarket::side(const std::string &index, const std::string &contract,
                                             char side) const
{
    auto b = books_.find(Key{index, contract, side});
    return b == books_.end() ? kNoQuotes : b->second;
}

} // namespace korzgw
