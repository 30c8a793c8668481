// A desk's books in korzgw's day store (FRA's section "fra-books", IRS's
// "irs-books", bond forward's "for-books"), so that a restart on the same day
// has what was live at the stop: each quote under its book ticket, one line of
//   rate index (empty on a desk without), the instrument's key parts as the
//   desk's table names them (one field each), side, book ticket, owner
//   (user, firm, window), his quote number, quantity, rate
//   (ten-thousandths), anonymous (1/0), time priority, the firms it is
//   shown to (blank-separated; none: everyone)
// A quote leaves its entry when it leaves the book; one dealt in part keeps
// the quantity left. A dealer's quotes leave the books when he logs out,
// and every dealer is out after a restart: only the quotes without an owner
// (the sample market's and the control commands') come back.
#include "exchange/markets/QuoteMarket.h"

#include "exchange/markets/DealFile.h"
#include "stores/GatewayText.h"

#include <algorithm>
#include <cstdlib>

namespace korzgw
{

namespace
{

bool quoteDigits(const std::string &s, size_t most)
{
    return !s.empty() && s.size() <= most && allDigits(s);
}

// A book ticket's five digits.
bool bookTicket(const std::string &s)
{
    return s.size() == 5 && allDigits(s);
}

} // namespace

DayStore::Entry QuoteMarket::quoteEntry(const Key &key, const BookQuote &q) const
{
    std::vector<std::string> f{key.index};
    size_t at = 0;
    for (const FieldSpot &part : f_.newKey) {
        f.push_back(key.instrument.substr(std::min(at, key.instrument.size()), part.width));
        at += part.width;
    }
    std::string shownTo;
    for (const std::string &firm : q.counterparties)
        shownTo += (shownTo.empty() ? "" : " ") + firm;
    for (const std::string &v :
         {std::string(1, key.side), q.bookTicket, q.user, q.firm, q.formID, q.ticket,
          std::to_string(q.quantity), std::to_string(q.rate), std::string(q.anonymous ? "1" : "0"),
          std::to_string(q.order), shownTo})
        f.push_back(v);
    return DayStore::Entry{q.bookTicket, {DayStore::fields(f)}};
}

bool QuoteMarket::readQuote(const std::string &line, Key &key, BookQuote &q) const
{
    const size_t parts = f_.newKey.size();
    std::vector<std::string> f;
    if (!DayStore::split(line, 12 + parts, f) || f[0].size() != f_.newIndex.width)
        return false;
    key.index = f[0];
    key.instrument.clear();
    for (size_t i = 0; i < parts; ++i) {
        if (!partReadable(i, f[1 + i]))
            return false;
        key.instrument += f[1 + i];
    }
    const std::string *v = &f[1 + parts];
    if ((v[0] != "B" && v[0] != "S") || v[1].size() != 5 || !allDigits(v[1]) ||
        !quoteDigits(v[6], 3) || !quoteDigits(v[7], 7) || (v[8] != "0" && v[8] != "1") ||
        !quoteDigits(v[9], 18))
        return false;
    key.side = v[0][0];
    q.bookTicket = v[1];
    q.user = v[2];
    q.firm = v[3];
    q.formID = v[4];
    q.ticket = v[5];
    q.quantity = std::atoi(v[6].c_str());
    q.rate = std::atoll(v[7].c_str());
    q.anonymous = v[8] == "1";
    q.order = std::atoll(v[9].c_str());
    q.counterparties.clear();
    for (size_t b = 0, e; b < v[10].size(); b = e + 1) {
        e = v[10].find(' ', b);
        if (e == std::string::npos)
            e = v[10].size();
        q.counterparties.push_back(v[10].substr(b, e - b));
    }
    return q.quantity >= 1;
}

void QuoteMarket::salvageNumbers()
{
    // A day store set aside unread: the book tickets go on after every one
    // found in it (a quote's key and line, the one a deal shows), korzgw's
    // trade tickets after every one of its own a deal holds.
    DayStore &store = logic_.dayStore();
    store.addSalvage(booksSection(), [this](const std::vector<std::string> &keys,
                                            const std::vector<std::string> &lines) {
        for (const std::string &key : keys)
            if (bookTicket(key))
                bookTickets_.continueAfter(std::atoll(key.c_str()));
        const size_t ticket = 2 + f_.newKey.size();
        std::vector<std::string> f;
        for (const std::string &line : lines)
            if (DayStore::split(line, ticket + 10, f) && bookTicket(f[ticket]))
                bookTickets_.continueAfter(std::atoll(f[ticket].c_str()));
    });
    store.addSalvage(desk_.deals.daySection, [this](const std::vector<std::string> &,
                                                    const std::vector<std::string> &lines) {
        DealParty buyer, seller;
        for (const std::string &line : lines) {
            if (!DealFile::dayParties(line, buyer, seller))
                continue;
            for (const DealParty *p : {&buyer, &seller}) {
                if (bookTicket(p->shownTicket))
                    bookTickets_.continueAfter(std::atoll(p->shownTicket.c_str()));
                if (p->ticket.size() == 5 && p->ticket[0] == kTradeTicketLetter &&
                    allDigits(p->ticket.substr(1)))
                    tradeTickets_.continueAfter(std::atoll(p->ticket.c_str() + 1));
            }
        }
    });
}

void QuoteMarket::keepBooks()
{
    logic_.dayStore().addSection(
        booksSection(),
        [this](std::vector<DayStore::Entry> &entries) {
            for (const auto &b : books_)
                for (const BookQuote &q : b.second)
                    entries.push_back(quoteEntry(b.first, q));
        },
        [this](const std::vector<std::string> &lines, std::function<void()> &take,
               std::string &error) {
            std::map<Key, std::vector<BookQuote>> kept;
            std::map<std::string, Key> tickets;
            size_t owned = 0;
            for (const std::string &line : lines) {
                Key key;
                BookQuote q;
                if (!readQuote(line, key, q) || tickets.count(q.bookTicket)) {
                    error =
                        std::string("not a quote of the ") + desk_.name + " books: [" + line + "]";
                    return false;
                }
                tickets[q.bookTicket] = key;
                // Its owner's session ended with the stop: he left as at a logout.
                if (!q.user.empty()) {
                    ++owned;
                    continue;
                }
                kept[key].push_back(q);
            }
            take = [this, kept, owned] {
                books_.clear();
                ticketKeys_.clear();
                gone_.clear();
                dealerTickets_.clear();
                for (const auto &b : kept) {
                    std::vector<BookQuote> side = b.second;
                    std::stable_sort(side.begin(), side.end(),
                                     [this, &b](const BookQuote &x, const BookQuote &y) {
                                         return ranksBefore(b.first.side, x, y);
                                     });
                    BookSide &book = books_[b.first];
                    for (BookQuote &q : side) {
                        ticketKeys_[q.bookTicket] = b.first;
                        order_ = std::max(order_, q.order);
                        book.push_back(std::move(q));
                    }
                }
                if (owned && log_)
                    log_(std::string(desk_.name) + " books: " + std::to_string(owned) +
                         " quotes of dealers logged in at the stop left them");
            };
            return true;
        });
}

} // namespace korzgw
