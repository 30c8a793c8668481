/*
 * Keeps the IRS public prices as a map from rate index, tenor plus quote set and side to at most
 * nine price texts. load fills the map from a public quote file, and quoteFile writes it back one
 * line per depth. set, reached from the irs-public verb through run, replaces one side, saves it
 * in the day store and sends one 0543 record to each logged-in user. keepDay lets a restart on the
 * same day read the saved sides back.
 */
#include "exchange/markets/IrsPublicBook.h"

#include "exchange/FileFlows.h"
#include "stores/GatewayText.h"
#include "stores/NumberText.h"

#include <algorithm>

namespace korzgw
{

namespace
{

const char kPublicVerb[] = "irs-public";
// The count of a side is one digit.
const size_t kMostPublicPrices = 9;
const char kPublicUsage[] = "irs-public INDEX TENOR SET B|S PRICE... (at most nine)";

} // namespace

// The tenor and set spots take the names of the desk's first two key parts, so keyParts needs at
// least two entries or at() throws.
IrsPublicBook::Fields::Fields(RecordFields &f, const QuoteDesk &d)
{
    // The public broadcast names its book as the dealers' book broadcast does.
    record = f.shape("0543");
    product = f.spot("0543", "Unread1");
    tenor = f.spot("0543", d.keyParts.at(0).field);
    set = f.spot("0543", d.keyParts.at(1).field);
    side = f.spot("0543", d.sideField);
    index = f.spot("0543", d.indexField);
    count = f.spot("0543", "GroupCount");
    price = f.itemSpot("0543", "Rate");
    priceWidth = f.itemWidth("0543");
    const char *file = FileCode::IrsPublicQuotes;
    line = f.lineWidth(file);
    lineIndex = f.lineSpot(file, d.indexField);
    lineTenor = f.lineSpot(file, d.keyParts.at(0).field);
    lineSet = f.lineSpot(file, d.keyParts.at(1).field);
    buy = f.lineSpot(file, "BuyRate");
    sell = f.lineSpot(file, "SellRate");
}

IrsPublicBook::IrsPublicBook(ExchangeLogic &logic, const QuoteDesk &desk)
    : logic_(logic), desk_(desk), f_(logic.fields(), desk)
{
}

// After readNumber and quoteRateText, a text whose length is not priceWidth is refused as well, so
// every kept price fills its field exactly.
bool IrsPublicBook::priceText(const std::string &typed, std::string &text) const
{
    long long price = 0;
    if (!readNumber(typed, 4, 0, 9999999, price))
        return false;
    text = quoteRateText(price);
    return text.size() == f_.priceWidth;
}

bool IrsPublicBook::load(const std::string &publicFile, std::string &error)
{
    // Lines fill a local map, and books_ is replaced only when every line reads, so a failed load
    // keeps the old book.
    std::map<QuoteBookKey, std::vector<std::string>> books;
    std::istringstream lines(publicFile);
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n) {
        // A CRLF line ending reads like an LF one; empty lines are skipped but still counted in
        // the line number.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const std::string where = "IRS public quote line " + std::to_string(n);
        const std::string index = fieldAt(line, f_.lineIndex),
                          instrument = fieldAt(line, f_.lineTenor) + fieldAt(line, f_.lineSet);
        // The line must have exactly the file's line width, and the index, tenor and set must be
        // digits only.
        if (line.size() != f_.line || !allDigits(index + instrument)) {
            error = where + " is not a key of " +
                    std::to_string(f_.lineIndex.width + f_.lineTenor.width + f_.lineSet.width) +
                    " digits and two " + std::to_string(f_.priceWidth) + "-byte prices";
            return false;
        }
        for (int s = 0; s < 2; ++s) {
            const std::string price = fieldAt(line, s == 0 ? f_.buy : f_.sell);
            if (trimBlanks(price).empty())
                continue;
            std::string text;
            if (!priceText(trimBlanks(price), text)) {
                error = where + ": a price that is no number";
                return false;
            }
            QuoteBookKey key{index, instrument, s == 0 ? 'B' : 'S'};
            std::vector<std::string> &side = books[key];
            // A tenth price on a side is refused before it is added.
            if (side.size() == kMostPublicPrices) {
                error = where + ": more than nine prices on a side";
                return false;
            }
            // The price is checked through priceText, but the side keeps the field as it stands in
            // the file.
            side.push_back(price);
        }
    }
    books_ = books;
    return true;
}

std::string IrsPublicBook::quoteFile() const
{
    std::string file;
    for (auto b = books_.begin(); b != books_.end(); ++b) {
        const QuoteBookKey &key = b->first;
        // Each instrument once, from its buy side or, without one, its sell side.
        if (key.side != 'B' && books_.count(QuoteBookKey{key.index, key.instrument, 'B'}))
            continue;
        const auto buy = books_.find(QuoteBookKey{key.index, key.instrument, 'B'});
        const auto sell = books_.find(QuoteBookKey{key.index, key.instrument, 'S'});
        const std::vector<std::string> none;
        const std::vector<std::string> &bs = buy == books_.end() ? none : buy->second;
        const std::vector<std::string> &ss = sell == books_.end() ? none : sell->second;
        // One line is written per depth up to the longer side, and the shorter side is blank past
        // its end: three buys and one sell give three lines, with the sell blank on the last two.
        for (size_t i = 0; i < std::max(bs.size(), ss.size()); ++i) {
            RecordBuilder line = RecordBuilder::line(FileCode::IrsPublicQuotes, f_.line);
            line.set(f_.lineIndex, key.index)
                .set(f_.lineTenor, key.instrument.substr(0, f_.lineTenor.width))
                .set(f_.lineSet, key.instrument.substr(f_.lineTenor.width))
                .set(f_.buy, i < bs.size() ? bs[i] : std::string())
                .set(f_.sell, i < ss.size() ? ss[i] : std::string());
            const std::string made = logic_.made(line);
            if (!made.empty())
                file += made + "\r\n";
        }
    }
    return file;
}

std::vector<std::string> IrsPublicBook::prices(const std::string &index, const std::string &tenor,
                                               const std::string &set, char side) const
{
    const auto b = books_.find(QuoteBookKey{index, tenor + set, side});
    return b == books_.end() ? std::vector<std::string>() : b->second;
}

bool IrsPublicBook::set(const std::string &index, const std::string &tenor, const std::string &set,
                        const std::string &side, const std::vector<std::string> &prices,
                        std::vector<Envelope> &out, std::string &error)
{
    const std::string market = desk_.name;
    const std::vector<std::string> &sets = desk_.keyParts.at(1).values;
    // All checks run before anything changes. The index needs the 0543 index width and an empty
    // refusal from marketRefusal on its own; then the tenor needs its width and an empty refusal
    // together with that index.
    if (index.size() != f_.index.width ||
        !logic_.data().marketRefusal(market, MarketTerms{index, std::string()}).empty()) {
        error = "the " + market + " market has no rate index " + index;
        return false;
    }
    if (tenor.size() != f_.tenor.width ||
        !logic_.data().marketRefusal(market, MarketTerms{index, tenor}).empty()) {
        error = "the " + market + " market has no tenor " + tenor;
        return false;
    }
    if (std::find(sets.begin(), sets.end(), set) == sets.end()) {
        error = "no quote set " + set + " (03 or 05)";
        return false;
    }
    if (side != "B" && side != "S") {
        error = "no side " + side + " (B or S)";
        return false;
    }
    if (prices.size() > kMostPublicPrices) {
        error = "more than nine prices";
        return false;
    }
    std::vector<std::string> texts;
    for (const std::string &p : prices) {
        std::string text;
        if (!priceText(p, text)) {
            error = "the price " + p + " is no number below 1000";
            return false;
        }
        texts.push_back(text);
    }
    // The record is built before the book is touched, so a failed build returns false with the
    // book and day store unchanged.
    RecordBuilder record = logic_.record(f_.record, "00000000", "0000");
    record.set(f_.product, desk_.productDigit)
        .set(f_.tenor, tenor)
        .set(f_.set, set)
        .set(f_.side, side)
        .set(f_.index, index)
        .set(f_.count, std::to_string(texts.size()));
    for (const std::string &t : texts)
        record.add(RecordBuilder::item(f_.priceWidth).set(f_.price, t));
    std::string built;
    if (!record.build(built, error))
        return false;
    const QuoteBookKey key{index, tenor + set, side[0]};
    const DayStore::Entry entry = dayEntry(key, texts);
    // An empty price list removes the side from the book and from the day store, and a 0543 with a
    // count of zero is still sent.
    if (texts.empty()) {
        books_.erase(key);
        logic_.dayStore().erase(kPublicVerb, entry.key);
    } else {
        books_[key] = texts;
        logic_.dayStore().put(kPublicVerb, entry.key, entry.lines);
    }
    for (const auto &login : logic_.loggedIn())
        logic_.send(out, login.second, record);
    return true;
}

DayStore::Entry IrsPublicBook::dayEntry(const QuoteBookKey &key,
                                        const std::vector<std::string> &prices) const
{
    // The entry's name is the key alone, so put replaces a side's earlier entry. Its single line
    // appends the prices, e.g. index 01, instrument 0203, side B and two prices give six fields.
    std::vector<std::string> f{key.index, key.instrument.substr(0, f_.tenor.width),
                               key.instrument.substr(f_.tenor.width), std::string(1, key.side)};
    const std::string name = DayStore::fields(f);
    f.insert(f.end(), prices.begin(), prices.end());
    return DayStore::Entry{name, {DayStore::fields(f)}};
}

void IrsPublicBook::keepDay()
{
    logic_.dayStore().addSection(
        kPublicVerb,
        [this](std::vector<DayStore::Entry> &entries) {
            for (const auto &b : books_)
                entries.push_back(dayEntry(b.first, b.second));
        },
        [this](const std::vector<std::string> &lines, std::function<void()> &take,
               std::string &error) {
            const std::vector<std::string> &sets = desk_.keyParts.at(1).values;
            std::map<QuoteBookKey, std::vector<std::string>> kept;
            std::vector<std::string> f;
            for (const std::string &line : lines) {
                // A side needs its four key fields and one to nine prices, each exactly priceWidth
                // long. Because set erases an empty side, no saved line has fewer than five
                // fields.
                bool ok = DayStore::splitAll(line, f) && f.size() >= 5 &&
                          f.size() <= 4 + kMostPublicPrices && f[0].size() == f_.index.width &&
                          f[1].size() == f_.tenor.width && allDigits(f[1]) &&
                          std::find(sets.begin(), sets.end(), f[2]) != sets.end() &&
                          (f[3] == "B" || f[3] == "S");
                // The key is built even for a bad line, guarded so that f is never indexed past
                // its end.
                const QuoteBookKey key{f.size() > 3 ? f[0] : "", f.size() > 3 ? f[1] + f[2] : "",
                                       f.size() > 3 && !f[3].empty() ? f[3][0] : ' '};
                for (size_t i = 4; ok && i < f.size(); ++i) {
                    std::string text;
                    ok = f[i].size() == f_.priceWidth && priceText(trimBlanks(f[i]), text);
                }
                if (!ok || kept.count(key)) {
                    error = "not a side of the IRS public book: [" + line + "]";
                    return false;
                }
                kept[key].assign(f.begin() + 4, f.end());
            }
            // books_ changes only when the day store calls take, so a refused section leaves it as
            // it was.
            take = [this, kept] { books_ = kept; };
            return true;
        });
}

std::vector<std::string> IrsPublicBook::verbs() const
{
    return {kPublicVerb};
}

bool IrsPublicBook::owns(const std::string &verb) const
{
    return verb == kPublicVerb;
}

std::string IrsPublicBook::usage(const std::string &verb) const
{
    return owns(verb) ? kPublicUsage : std::string();
}

std::string IrsPublicBook::run(const std::string &verb, std::istringstream &args,
                               const Deliver &deliver)
{
    std::string index, tenor, set, side, word;
    // Every word after the side is a price, so giving no prices empties the side.
    args >> index >> tenor >> set >> side;
    std::vector<std::string> prices;
    while (args >> word)
        prices.push_back(word);
    // An empty side means fewer than four words were given.
    if (side.empty())
        return refusal(verb);
    std::vector<Envelope> out;
    std::string error;
    // this-> is needed because the local string named set hides the member function.
    if (!this->set(index, tenor, set, side, prices, out, error))
        return "ERR " + error;
    return deliver(out) ? "OK " + std::to_string(out.size()) : "ERR not sent";
}

} // namespace korzgw
