/*
 * Keeps the bond option desk's strike lists, one per option bond with a tradable flag, and fits
 * them into the generic quote books. The lists come from the option bonds' file through
 * loadStrikes and are served back as file 584. They are also kept in the day store's opt-strikes
 * section. setStrikes replaces a list, withdraws the bond's quotes and sends each logged-in user
 * the new 0585 record. A book key holds the strike as "000.00", while commands and the books name
 * it by its 1-based place in the bond's list, so typedPart, shownPart and keptPart translate
 * between the two. dealMade stamps each deal with its bond's latest spot yield and turns premium
 * deals into volatilities for the board.
 */
#include "exchange/markets/OptMarket.h"

#include "exchange/BondSpotMarket.h"
#include "exchange/markets/MarketBoard.h"
#include "exchange/markets/OptDesk.h"
#include "stores/FileCatalog.h"
#include "stores/GatewayText.h"
#include "stores/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace korzgw
{

namespace
{

// The strike list's count field has two digits.
const size_t kMostStrikes = 99;
// A strike in the option bonds' file: right-aligned in eight bytes.
const size_t kFileStrikeWidth = 8;
// Strike rates in hundredths: above 0 and at most 999.99.
const long long kHighestStrike = 99999;
const char *const kOptionBondsFile = "584";
const char *const kStrikeSection = "opt-strikes";
// A deal keeps its bond's yield in ten-thousandths, as the rates.
const double kYieldUnitsPerPercent = 10000;

// "1.5", "001.50" -> "001.50"; empty for no strike rate.
std::string strikeText(const std::string &typed)
{
    // Reads with two decimals, from 1 to 99999 hundredths: "1.5" gives 150, so "001.50", while "0"
    // or "1000" give empty. The fixed width and zero padding make the texts sort in the same order
    // as their numbers, which the ascending checks and std::sort rely on.
    long long hundredths = 0;
    if (!readNumber(trimBlanks(typed), 2, 1, kHighestStrike, hundredths))
        return std::string();
    return zeroPadded(hundredths / 100, 3) + "." + zeroPadded(hundredths % 100, 2);
}

} // namespace

OptMarket::OptMarket(ExchangeLogic &logic, const QuoteDesk &desk, DealFile &deals,
                     std::vector<std::string> tenors)
    : QuoteMarket(logic, desk, deals), tenors_(std::move(tenors))
{
    // strikePart_ ends as the last key part whose marketValues is set. The term is taken to follow
    // the listed bond part directly.
    size_t listedAt = 0;
    bondPart_ = listedPart(listedAt);
    tenorPart_ = bondPart_ + 1;
    for (size_t i = 0; i < desk.keyParts.size(); ++i)
        if (desk.keyParts[i].marketValues)
            strikePart_ = i;
    // The widths come from the desk's new-quote key, so paddedBond and the file layout follow it.
    bondWidth_ = f_.newKey[bondPart_].width;
    RecordFields &f = logic.fields();
    strikeShape_ = f.shape("0585");
    strikeBond_ = f.spot("0585", "BondID");
    strikeFlag_ = f.spot("0585", "TradableFlag");
    strikeCount_ = f.spot("0585", "GroupCount");
    strikeItem_ = f.itemSpot("0585", "Strike");
    strikeItemWidth_ = f.itemWidth("0585");
}

std::string OptMarket::paddedBond(const std::string &bond) const
{
    // Blank-pads a typed bond to the key's width so it matches the map keys. A longer text comes
    // back unchanged and finds nothing.
    return bond.size() < bondWidth_ ? bond + std::string(bondWidth_ - bond.size(), ' ') : bond;
}

bool OptMarket::loadStrikes(const std::string &file, std::string &error)
{
    std::istringstream lines(file);
    std::string line;
    int n = 0;
    // Replaces every list. n counts blank lines too, so an error names the file's own line number.
    bonds_.clear();
    while (std::getline(lines, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const std::string bond = line.substr(0, bondWidth_);
        const std::string count = fieldAt(line, bondWidth_ + 1, 2);
        // A line is the bond, the flag, a two-digit count and that many eight-byte fields. With a
        // bond width of 7 and a count of 02, the line must be exactly 7 + 3 + 16 = 26 bytes.
        const size_t k = allDigits(count) ? size_t(std::atoi(count.c_str())) : 0;
        OptionBond b;
        // Any flag other than "Y" reads as not tradable.
        b.tradable = fieldAt(line, bondWidth_, 1) == "Y";
        bool readable = paddedCode(bond) && bond.size() == bondWidth_ && allDigits(count) &&
                        line.size() == bondWidth_ + 3 + k * kFileStrikeWidth;
        for (size_t i = 0; readable && i < k; ++i) {
            const std::string s =
                strikeText(line.substr(bondWidth_ + 3 + i * kFileStrikeWidth, kFileStrikeWidth));
            // Strikes must be strictly ascending: a repeat or a smaller strike makes the line
            // unreadable, so each strike's place in the list is unique.
            readable = !s.empty() && (b.strikes.empty() || b.strikes.back() < s);
            b.strikes.push_back(s);
        }
        if (!readable) {
            error = "option bond line " + std::to_string(n) +
                    ": a bond, its flag, a count and that many ascending strikes";
            return false;
        }
        // A bond that appears on two lines keeps the later line's list.
        bonds_[bond] = b;
    }
    return true;
}

void OptMarket::install()
{
    QuoteMarket::install();
    keepStrikes();
}

int OptMarket::dealMade(Deal &deal, bool sellerFirst, std::vector<Envelope> &out)
{
    // The option's price is the bond's as it stood at the deal: its latest
    // yield then, not the one its lines are shown with later.
    double yield = 0;
    // A yield of 2.85% is kept as 28500. Without a spot market or a yield for the bond, the deal
    // keeps the yield it came with.
    if (bondSpot_ && !deal.key.empty() && bondSpot_->latestYield(trimBlanks(deal.key[0]), yield))
        deal.bondYield = std::llround(yield * kYieldUnitsPerPercent);
    const int number = QuoteMarket::dealMade(deal, sellerFirst, out);
    // The day's deals keep a premium deal as it was priced; the board, told
    // next, shows volatilities: the one the premium implies, or none, which
    // keeps the deal off it.
    long long volatility = 0;
    if (!optDealVolatility(deal, logic_.data().riskFreeRate(), volatility))
        deal.key.clear();
    // For a volatility deal, optDealVolatility returns the deal's own rate, so only premium deals
    // change here. When pricing fails, the rate becomes 0 as well as the key being cleared.
    deal.rate = volatility;
    deal.method.clear();
    return number;
}

bool OptMarket::latestYield(const std::string &bond, double &yield) const
{
    // A yield of zero or below counts as none.
    return bondSpot_ && bondSpot_->latestYield(trimBlanks(bond), yield) && yield > 0;
}

void OptMarket::addFiles(FileCatalog &catalog)
{
    // The file is built from the lists as they stand when it is asked for, so a setStrikes change
    // shows in the next download.
    catalog.putUserFile(kOptionBondsFile, [this](const std::string &, std::string &bytes) {
        bytes = strikeFile();
        return true;
    });
}

std::string OptMarket::strikeFile() const
{
    std::string file;
    for (const auto &b : bonds_) {
        // Uses the same layout that loadStrikes reads: "001.50" goes out as "  001.50", and bonds
        // follow the map's order of their padded codes.
        file += b.first + (b.second.tradable ? "Y" : "N") +
                zeroPadded(static_cast<long long>(b.second.strikes.size()), 2);
        for (const std::string &s : b.second.strikes)
            file += padLeft(s, kFileStrikeWidth, ' ');
        file += "\r\n";
    }
    return file;
}

std::vector<std::string> OptMarket::strikes(const std::string &bond) const
{
    // Pads the bond first, so "ABC" finds "ABC    ". An unknown bond gives an empty list.
    auto b = bonds_.find(paddedBond(bond));
    return b == bonds_.end() ? std::vector<std::string>() : b->second.strikes;
}

size_t OptMarket::strikePlace(const std::string &bond, const std::string &strike) const
{
    // Unlike strikes(), this looks the bond up as given, so it must already be the padded key
    // part. Returns the 1-based place, or 0 when the bond or the strike is not listed.
    auto b = bonds_.find(bond);
    if (b == bonds_.end())
        return 0;
    auto s = std::find(b->second.strikes.begin(), b->second.strikes.end(), strike);
    return s == b->second.strikes.end() ? 0 : size_t(s - b->second.strikes.begin()) + 1;
}

bool OptMarket::partReadable(size_t part, const std::string &text) const
{
    if (part != strikePart_)
        return QuoteMarket::partReadable(part, text);
    // Only the normalized form of the key's width passes: "001.50" does, while "1.5" and "1.50" do
    // not.
    return text.size() == f_.newKey[part].width && strikeText(text) == text;
}

std::string OptMarket::typedPart(size_t part, const std::string &word,
                                 const std::string &before) const
{
    // A control command names the strike by its place in the bond's list,
    // as the books show it.
    if (part != strikePart_)
        return QuoteMarket::typedPart(part, word, before);
    const std::vector<std::string> listed = strikes(partOf(before, bondPart_));
    long long place = 0;
    // With the list {"001.50", "002.00"}, "2" gives "002.00". Anything outside 1 to the list's
    // size, a strike typed as "001.50" included, is passed on unchanged for partReadable and
    // typedPartRefusal to judge.
    if (!readNumber(word, 0, 1, static_cast<long long>(listed.size()), place))
        return word;
    return listed[size_t(place) - 1];
}

std::string OptMarket::typedPartRefusal(size_t part, const std::string &word,
                                        const std::string &before) const
{
    if (part != strikePart_)
        return QuoteMarket::typedPartRefusal(part, word, before);
    const std::string bond = trimBlanks(partOf(before, bondPart_));
    const std::vector<std::string> listed = strikes(partOf(before, bondPart_));
    long long place = 0;
    // A bond without a list is refused as an unknown instrument is; a
    // listed strike as the records carry it ("001.50") is taken as it is.
    if (listed.empty() || readNumber(word, 0, 1, static_cast<long long>(listed.size()), place) ||
        std::find(listed.begin(), listed.end(), word) != listed.end())
        return std::string();
    std::string places;
    for (size_t i = 0; i < listed.size(); ++i)
        places += (i ? ", " : "") + std::to_string(i + 1) + " " + listed[i];
    // Example: "STRIKE 7 is no place in the strike list of ABC: 1 to 2 (1 001.50, 2 002.00)".
    return "STRIKE " + word + " is no place in the strike list of " + bond + ": 1 to " +
           std::to_string(listed.size()) + " (" + places + ")";
}

bool OptMarket::listedInstrument(const std::string &instrument) const
{
    const std::string tenor = partOf(instrument, tenorPart_);
    // The term must be one the market was built with, and the strike must hold a place in its
    // bond's list.
    return std::find(tenors_.begin(), tenors_.end(), tenor) != tenors_.end() &&
           strikePlace(partOf(instrument, bondPart_), partOf(instrument, strikePart_)) > 0;
}

std::vector<std::string> OptMarket::partValues(size_t part, const std::string &before) const
{
    // The strike part gets the bond's strikes and the tenor part the market's tenors. Other parts
    // get no values from here.
    return part == strikePart_  ? strikes(partOf(before, bondPart_))
           : part == tenorPart_ ? tenors_
                                : std::vector<std::string>();
}

bool OptMarket::shownPart(size_t part, const std::string &instrument, std::string &shown) const
{
    if (part != strikePart_)
        return QuoteMarket::shownPart(part, instrument, shown);
    const size_t place = strikePlace(partOf(instrument, bondPart_), partOf(instrument, part));
    // The books show the place, zero-padded to the book key's width: "002.00", second in its list,
    // shows as "02" at width 2. A strike no longer listed shows nothing, and the call fails.
    shown = place ? zeroPadded(static_cast<long long>(place), int(f_.bookKey[part].width))
                  : std::string();
    return place > 0;
}

bool OptMarket::keptPart(size_t part, const std::string &before, const std::string &shown,
                         std::string &kept) const
{
    if (part != strikePart_)
        return QuoteMarket::keptPart(part, before, shown, kept);
    const std::vector<std::string> listed = strikes(partOf(before, bondPart_));
    // This is the reverse of shownPart: "02" gives the list's second strike. "00", a non-number or
    // a place past the list's end fail.
    const size_t place = allDigits(shown) ? size_t(std::atoi(shown.c_str())) : 0;
    if (place < 1 || place > listed.size())
        return false;
    kept = listed[place - 1];
    return true;
}

RecordBuilder OptMarket::strikeRecord(const std::string &bond, const OptionBond &b) const
{
    // Builds a 0585 record: the bond, its flag, a two-digit count, and one item per strike in list
    // order.
    RecordBuilder record = logic_.record(strikeShape_, "        ", "0000");
    record.set(strikeBond_, bond)
        .set(strikeFlag_, b.tradable ? "Y" : "N")
        .set(strikeCount_, zeroPadded(static_cast<long long>(b.strikes.size()), 2));
    for (const std::string &s : b.strikes)
        record.add(RecordBuilder::item(strikeItemWidth_).set(strikeItem_, s));
    return record;
}

bool OptMarket::setStrikes(const std::string &typedBond, bool tradable,
                           const std::vector<std::string> &rates, std::vector<Envelope> &out,
                           int &withdrawn, std::string &error)
{
    // The typed code is blank-padded first, and the bond must be one the market accepts, with an
    // empty marketRefusal.
    const std::string bond = paddedBond(typedBond);
    if (bond.size() != bondWidth_ || !paddedCode(bond) ||
        !logic_.data().marketRefusal(desk_.name, MarketTerms{"", bond}).empty()) {
        error = "the " + std::string(desk_.name) + " market has no bond " + trimBlanks(typedBond);
        return false;
    }
    OptionBond next;
    next.tradable = tradable;
    for (const std::string &r : rates) {
        const std::string s = strikeText(r);
        if (s.empty()) {
            error = "a strike rate above 0 and at most 999.99, not " + r;
            return false;
        }
        next.strikes.push_back(s);
    }
    // Sorting the normalized texts orders them numerically. Duplicates typed differently, such as
    // "1.5" and "001.50", collapse to one.
    std::sort(next.strikes.begin(), next.strikes.end());
    next.strikes.erase(std::unique(next.strikes.begin(), next.strikes.end()), next.strikes.end());
    // The limit is checked after duplicates are removed, so repeats do not count against the 99.
    if (next.strikes.size() > kMostStrikes) {
        error = "at most " + std::to_string(kMostStrikes) + " strikes";
        return false;
    }
    // A strike dealt today stays listed: the board shows its deals by its
    // place in the list. So does one that a quote or an open inquiry names:
    // its deal would have no place.
    auto kept = [&next](const std::string &s) {
        return std::binary_search(next.strikes.begin(), next.strikes.end(), s);
    };
    // Each check refuses the whole change before anything is touched, so a refusal leaves the
    // books and lists as they were.
    for (const std::string &s : dealtStrikes(bond))
        if (!kept(s)) {
            error = "the strike " + s + " of " + trimBlanks(bond) + " was dealt today";
            return false;
        }
    for (const auto &b : books_)
        if (!b.second.empty() && partOf(b.first.instrument, bondPart_) == bond &&
            !kept(partOf(b.first.instrument, strikePart_))) {
            error = "the strike " + partOf(b.first.instrument, strikePart_) + " of " +
                    trimBlanks(bond) + " has a quote on the books";
            return false;
        }
    for (const Deal &d : openInquiries_ ? openInquiries_() : std::vector<Deal>())
        if (d.key.size() > strikePart_ && d.key[bondPart_] == bond && !kept(d.key[strikePart_])) {
            error = "the strike " + d.key[strikePart_] + " of " + trimBlanks(bond) +
                    " has an open inquiry";
            return false;
        }
    // The quotes leave under the strikes' places of the old list: those are
    // the books the users hold.
    withdrawn = 0;
    std::vector<Key> emptied;
    // Every quote of the bond leaves, including those on strikes the new list keeps. Each quote
    // with a user gets a 0013 record; quotes without a user are only removed.
    for (auto &b : books_) {
        if (partOf(b.first.instrument, bondPart_) != bond || b.second.empty())
            continue;
        for (const BookQuote &q : b.second) {
            removed(q, b.first, false);
            ++withdrawn;
            if (q.user.empty())
                continue;
            RecordBuilder gone = logic_.record(f_.deal, q.formID, "0013");
            gone.set(f_.dealBook, q.bookTicket)
                .set(f_.dealQuote, q.ticket)
                .set(f_.dealQty, zeroPadded(q.quantity, 3))
                .set(f_.dealRate, quoteRateText(q.rate))
                .set(f_.dealTime, logic_.hhmmss());
            logic_.push(q.user, gone, out);
        }
        b.second.clear();
        emptied.push_back(b.first);
    }
    // Broadcasts before the list is replaced, so the emptied books go out under the old places.
    for (const Key &k : emptied)
        broadcast(k, out);
    bonds_[bond] = next;
    // Marks the opt-strikes section changed so the day store saves the new list.
    logic_.dayStore().changed(kStrikeSection);
    for (const auto &login : logic_.loggedIn())
        logic_.send(out, login.second, strikeRecord(bond, next));
    return true;
}

std::vector<std::string> OptMarket::dealtStrikes(const std::string &bond) const
{
    std::vector<std::string> dealt;
    // Collects the desk's deals of the day and the instruments closes_ reports as dealt. A strike
    // may appear more than once, which is harmless because the caller only tests membership.
    for (const DayDeal &m : deals_.deals(desk_.deals))
        if (m.deal.key.size() > strikePart_ && m.deal.key[bondPart_] == bond)
            dealt.push_back(m.deal.key[strikePart_]);
    if (closes_)
        for (const std::string &instrument : closes_->dealtInstruments())
            if (partOf(instrument, bondPart_) == bond)
                dealt.push_back(partOf(instrument, strikePart_));
    return dealt;
}

void OptMarket::keepStrikes()
{
    // One entry per bond: bond, flag (Y/N), its strikes blank-separated.
    logic_.dayStore().addSection(
        kStrikeSection,
        [this](std::vector<DayStore::Entry> &entries) {
            for (const auto &b : bonds_) {
                std::string listed;
                for (const std::string &s : b.second.strikes)
                    listed += (listed.empty() ? "" : " ") + s;
                // An entry looks like: the padded bond, "Y", "001.50 002.00". The padded bond is
                // also the entry's key.
                entries.push_back(DayStore::Entry{
                    b.first, {DayStore::fields({b.first, b.second.tradable ? "Y" : "N", listed})}});
            }
        },
        [this](const std::vector<std::string> &lines, std::function<void()> &take,
               std::string &error) {
            std::map<std::string, OptionBond> kept;
            for (const std::string &line : lines) {
                std::vector<std::string> f;
                bool readable = DayStore::split(line, 3, f) && f[0].size() == bondWidth_ &&
                                paddedCode(f[0]) && (f[1] == "Y" || f[1] == "N");
                OptionBond b;
                b.tradable = readable && f[1] == "Y";
                std::istringstream in(readable ? f[2] : std::string());
                std::string s;
                while (readable && in >> s) {
                    // Applies the same rules as loadStrikes: normalized texts, strictly ascending,
                    // at most 99 strikes.
                    readable = strikeText(s) == s && (b.strikes.empty() || b.strikes.back() < s);
                    b.strikes.push_back(s);
                }
                if (!readable || b.strikes.size() > kMostStrikes) {
                    error = "not a strike list of the option bonds: [" + line + "]";
                    return false;
                }
                // A later line for the same bond replaces an earlier one.
                kept[f[0]] = b;
            }
            // Nothing kept: the day has not changed a list.
            if (!kept.empty())
                take = [this, kept] { bonds_ = kept; };
            return true;
        });
}

} // namespace korzgw
