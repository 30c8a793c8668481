/*
 * Turns the market's CSV tables in a folder into fixed-width text, each line ending in CRLF: one
 * quote file per book, an option bond list, a bulletin and one daily-trades file per product. load
 * clears the quote and deal maps, runs the four loaders in order, and stops at the first refusal
 * with error set, leaving the later tables unread. Each loader reads its table against a CsvForm,
 * checks the widths the form leaves open, and refuses a bad row through t.refuse. quoteFile and
 * dailyTrades return the assembled text, or an empty string for a name with no entry.
 */
#include "stores/MarketBook.h"

#include "stores/CsvTable.h"
#include "stores/GatewayText.h"

#include <set>
#include <sstream>
#include <vector>

namespace korzgw
{

namespace
{

struct BookLayout {
    const char *name;
    size_t keyWidth;
    // true: the side is the rate alone (8 bytes); else a 20-byte entry.
    bool rateOnly;
};

// A quote line is key + buy + sell + CRLF: 6 + 20 + 20 = 46 characters for FRA or IRS, 9 + 40 = 49
// for FOR, 12 + 40 = 52 for OPT, and 6 + 8 + 8 = 22 for IRSPUB.
const BookLayout kBooks[] = {
    {"FRA", 6, false}, {"IRS", 6, false},  {"IRSPUB", 6, true},
    {"FOR", 9, false}, {"OPT", 12, false},
};

// Linear search over kBooks; the null result for an unlisted name makes loadQuotes refuse the row.
const BookLayout *bookLayout(const std::string &name)
{
    for (const BookLayout &b : kBooks) {
        if (name == b.name)
            return &b;
    }
    return nullptr;
}

// One side of a book line: a 20-byte entry (ticket, firm, rate, quantity),
// the 8-byte rate of a public quote, or blanks when the side is empty.
bool bookSide(const CsvTable &t, size_t r, const std::string &side, bool rateOnly, std::string &out,
              std::string &why)
{
    const std::string ticket = t.cell(r, side + "Ticket");
    const std::string firm = t.cell(r, side + "Firm");
    const std::string rate = t.cell(r, side + "Rate");
    const std::string qty = t.cell(r, side + "Qty");
    // Only rate and ticket decide whether a side is empty: with both blank the side is all spaces,
    // even if its firm or quantity cells hold something.
    if (rate.empty() && ticket.empty()) {
        out = std::string(rateOnly ? 8 : 20, ' ');
        return true;
    }
    // The rate is checked first, so a rate-only side needs nothing else.
    if (rate.size() != 8) {
        why = side + "Rate is not eight characters";
        return false;
    }
    if (rateOnly) {
        out = rate;
        return true;
    }
    // 5 + 4 + 8 + 3 gives the fixed 20-character entry.
    if (ticket.size() != 5 || !allDigits(ticket) || firm.size() != 4 || qty.size() != 3 ||
        !allDigits(qty)) {
        why = side + " side needs a five-digit ticket, a firm code and a three-digit quantity";
        return false;
    }
    out = ticket + firm + rate + qty;
    return true;
}

// Each side of a book line: its ticket, firm, rate and quantity.
const CsvForm kQuotesForm = {{{"product"},
                              {"key"},
                              {"buyTicket", CsvCell::Digits, CsvCount::OneOrBlank},
                              {"buyFirm"},
                              {"buyRate", CsvCell::Number, CsvCount::OneOrBlank},
                              {"buyQty", CsvCell::Digits, CsvCount::OneOrBlank},
                              {"sellTicket", CsvCell::Digits, CsvCount::OneOrBlank},
                              {"sellFirm"},
                              {"sellRate", CsvCell::Number, CsvCount::OneOrBlank},
                              {"sellQty", CsvCell::Digits, CsvCount::OneOrBlank}}};
// The option market's bonds: without one the option quotes name a bond of
// no market, so the table is refused by its own name.
const CsvForm kOptionBondsForm = {
    {keyColumn("bond"), {"flag", CsvCell::Flag}, {"strikes", CsvCell::Number, CsvCount::Words}},
    false,
    false,
    true};
const CsvForm kBulletinForm = {{keyColumn("serial", CsvCell::Digits),
                                keyColumn("line", CsvCell::Digits),
                                {"category", CsvCell::Digits},
                                {"product"},
                                {"date", CsvCell::Digits, CsvCount::OneOrBlank},
                                {"mark", CsvCell::Digits},
                                {"text"}}};
const CsvForm kDealsForm = {{keyColumn("product"),
                             {"time", CsvCell::Digits},
                             keyColumn("ticket"),
                             {"buyer"},
                             {"seller"},
                             {"instrument"},
                             {"rate", CsvCell::Number},
                             {"qty", CsvCell::Digits}}};

} // namespace

bool MarketBook::load(const std::string &folder, std::string &error)
{
    // optionBonds_ and bulletin_ are cleared by their own loaders. quotes_ and deals_ are cleared
    // only here, and loadQuotes and loadDeals append with +=, so they rely on this.
    quotes_.clear();
    deals_.clear();
    return loadQuotes(folder + "/quotes.csv", error) &&
           loadOptionBonds(folder + "/optbonds.csv", error) &&
           loadBulletin(folder + "/bulletin.csv", error) && loadDeals(folder + "/deals.csv", error);
}

bool MarketBook::loadQuotes(const std::string &path, std::string &error)
{
    CsvTable t;
    if (!t.load(path, kQuotesForm, error))
        return false;
    // Every book gets an entry, empty when the table has no rows for it.
    for (const BookLayout &b : kBooks)
        quotes_[b.name];
    // A book's levels may be alike, but a ticket is one quote's: its key.
    std::set<std::pair<std::string, std::string>> tickets;
    for (size_t r = 0; r < t.rowCount(); ++r) {
        const BookLayout *book = bookLayout(t.cell(r, "product"));
        const std::string key = t.cell(r, "key");
        if (!book)
            return t.refuse(r, "unknown product \"" + t.cell(r, "product") + "\"", error);
        if (key.size() != book->keyWidth)
            return t.refuse(r, "the key is not " + std::to_string(book->keyWidth) + " characters",
                            error);
        std::string buy, sell, why;
        if (!bookSide(t, r, "buy", book->rateOnly, buy, why) ||
            !bookSide(t, r, "sell", book->rateOnly, sell, why))
            return t.refuse(r, why, error);
        // Tickets are keyed by book, so one number may appear in two books but not twice in one
        // book, nor on both sides of one row. A filled ticket cell counts even in the rate-only
        // book, whose line does not carry it.
        for (const char *side : {"buyTicket", "sellTicket"})
            if (!t.cell(r, side).empty() && !tickets.emplace(book->name, t.cell(r, side)).second)
                return t.refuse(r, "a second quote of ticket " + t.cell(r, side), error);
        quotes_[book->name] += key + buy + sell + "\r\n";
    }
    return true;
}

bool MarketBook::loadOptionBonds(const std::string &path, std::string &error)
{
    CsvTable t;
    if (!t.load(path, kOptionBondsForm, error))
        return false;
    optionBonds_.clear();
    for (size_t r = 0; r < t.rowCount(); ++r) {
        const std::string bond = t.cell(r, "bond");
        std::istringstream in(t.cell(r, "strikes"));
        std::vector<std::string> strikes;
        std::string s;
        while (in >> s)
            strikes.push_back(s);
        // The count is written in two digits, hence the limit of 99 strikes; this check runs
        // before the per-strike length check below.
        if (bond.size() != 7 || strikes.size() > 99)
            return t.refuse(r, "a bond ID of seven characters and at most 99 strikes", error);
        // Any flag other than Y is written as N. For example, a seven-character bond with three
        // strikes gives 7 + 1 + 2 + 3 × 8 = 34 characters.
        std::string line = bond + (t.cell(r, "flag") == "Y" ? "Y" : "N") +
                           padLeft(std::to_string(strikes.size()), 2, '0');
        for (const std::string &k : strikes) {
            if (k.size() > 8)
                return t.refuse(r, "a strike longer than eight characters", error);
            line += padLeft(k, 8, ' ');
        }
        optionBonds_ += line + "\r\n";
    }
    return true;
}

bool MarketBook::loadBulletin(const std::string &path, std::string &error)
{
    CsvTable t;
    if (!t.load(path, kBulletinForm, error))
        return false;
    bulletin_.clear();
    for (size_t r = 0; r < t.rowCount(); ++r) {
        std::string text;
        // The text is converted first, so the 60-byte limit counts Big5 bytes, not the cell's
        // characters.
        if (!toBig5(t.cell(r, "text"), text, error))
            return t.refuse(r, error, error);
        if (text.size() > 60)
            return t.refuse(r, "the text is longer than 60 bytes", error);
        if (t.cell(r, "mark").size() != 4)
            return t.refuse(r, "the mark is not four digits", error);
        // The fixed prefix is 4 + 2 + 2 + 3 + 8 + 8 + 4 = 31 bytes. The text is not padded, so
        // lines run from 31 to 91 bytes before the CRLF.
        std::string line = padLeft(t.cell(r, "serial"), 4, '0') +
                           padLeft(t.cell(r, "line"), 2, '0') +
                           padLeft(t.cell(r, "category"), 2, '0') +
                           fitBig5(t.cell(r, "product"), 3) + fitBig5(t.cell(r, "date"), 8) +
                           std::string(8, ' ') + fitBig5(t.cell(r, "mark"), 4) + text;
        bulletin_ += line + "\r\n";
    }
    return true;
}

bool MarketBook::loadDeals(const std::string &path, std::string &error)
{
    CsvTable t;
    if (!t.load(path, kDealsForm, error))
        return false;
    // These four entries are the product check below: deals_.count accepts only them, so an IRSPUB
    // deal is refused.
    for (const char *p : {"FRA", "IRS", "FOR", "OPT"})
        deals_[p];
    for (size_t r = 0; r < t.rowCount(); ++r) {
        const std::string product = t.cell(r, "product");
        if (!deals_.count(product) || t.cell(r, "time").size() != 6 ||
            t.cell(r, "rate").size() != 8)
            return t.refuse(r,
                            "a product FRA, IRS, FOR or OPT, a six-digit time and "
                            "an eight-character rate",
                            error);
        // Each deal is 6 + 5 + 4 + 4 + 12 + 8 + 3 = 42 characters.
        deals_[product] += t.cell(r, "time") + fitBig5(t.cell(r, "ticket"), 5) +
                           fitBig5(t.cell(r, "buyer"), 4) + fitBig5(t.cell(r, "seller"), 4) +
                           fitBig5(t.cell(r, "instrument"), 12) + t.cell(r, "rate") +
                           padLeft(t.cell(r, "qty"), 3, '0') + "\r\n";
    }
    return true;
}

std::string MarketBook::quoteFile(const std::string &book) const
{
    auto it = quotes_.find(book);
    // An unlisted book yields an empty string, the same as a listed book with no quotes.
    return it == quotes_.end() ? std::string() : it->second;
}

std::string MarketBook::dailyTrades(const std::string &product) const
{
    auto it = deals_.find(product);
    return it == deals_.end() ? std::string() : it->second;
}

} // namespace korzgw
