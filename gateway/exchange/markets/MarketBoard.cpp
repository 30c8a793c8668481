/*
 * Keeps one desk's market board. It holds day-before figures per instrument in previous_, read
 * from a CSV, and today's figures, folded from the desk's deal-file deals followed by the board's
 * own deals. today() caches last, high, low, volume and trades per index-plus-instrument key, and
 * on later calls adds only the deals it has not yet counted. Instruments are stored in a kept form
 * whose parts books_ turns into the shown form; an instrument it cannot turn gets no broadcast or
 * file line. install adds the market and detail queries and their user files, and the detail file
 * shows each user's last successful query.
 */
#include "exchange/markets/MarketBoard.h"

#include "exchange/markets/QuoteDesk.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/CsvTable.h"
#include "stores/DayStore.h"
#include "stores/FileCatalog.h"
#include "stores/GatewayText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace korzgw
{

namespace
{

// Volumes are counted in hundredths of a 億, so amounts with two decimals add up exactly as
// integers.
const long long kHundredthsPerYi = 100;
// A rate index in front of a row's key.
const size_t kIndexWidth = 2;

std::string rate(long long r)
{
    // No rate: the field stays blank.
    return r < 0 ? std::string() : quoteRateText(r);
}

// An empty cell reads as -1, the board's mark for no rate, which rate() writes back as a blank
// field.
bool readRate(const std::string &text, long long &r)
{
    if (text.empty()) {
        r = -1;
        return true;
    }
    return parseQuoteRate(text, r);
}

} // namespace

// Used as the figures of any instrument with no deals today, so its fields are written the same
// way as a dealt instrument's.
const MarketBoard::Today MarketBoard::kNoDeals;

// The broadcast fields are always resolved. The index spots are resolved only on an indexed desk,
// and all query, answer and file fields only when the desk has a market query, which install also
// requires.
MarketBoard::Fields::Fields(RecordFields &f, const MarketBoardDesk &d)
{
    day = f.shape(d.broadcast);
    for (const BoardKeyPart &k : d.keyParts)
        dayKey.push_back(f.spot(d.broadcast, k.field));
    last = f.spot(d.broadcast, "LastRate");
    high = f.spot(d.broadcast, "HighRate");
    low = f.spot(d.broadcast, "LowRate");
    close = f.spot(d.broadcast, "CloseRate");
    volume = f.spot(d.broadcast, "MarketVolume");
    if (d.indexed)
        index = f.spot(d.broadcast, "RateIndex");
    if (!d.marketQuery)
        return;
    detail = f.shape(d.detailQuery);
    for (const BoardKeyPart &k : d.keyParts)
        detailKey.push_back(f.spot(d.detailQuery, k.field));
    if (d.indexed)
        detailIndex = f.spot(d.detailQuery, "RateIndex");
    marketAnswer = f.shape(d.marketAnswer);
    marketFile = f.spot(d.marketAnswer, "FileCode");
    detailAnswer = f.shape(d.detailAnswer);
    detailFile = f.spot(d.detailAnswer, "FileCode");
    marketLine = f.lineWidth(d.marketFile);
    detailLine = f.lineWidth(d.detailFile);
    for (const BoardKeyPart &k : d.keyParts) {
        marketKey.push_back(f.lineSpot(d.marketFile, k.field));
        detailLineKey.push_back(f.lineSpot(d.detailFile, k.field));
    }
    if (d.indexed)
        marketIndex = f.lineSpot(d.marketFile, "RateIndex");
    marketLast = f.lineSpot(d.marketFile, "LastRate");
    marketHigh = f.lineSpot(d.marketFile, "HighRate");
    marketLow = f.lineSpot(d.marketFile, "LowRate");
    marketClose = f.lineSpot(d.marketFile, "CloseRate");
    marketVolume = f.lineSpot(d.marketFile, "MarketVolume");
    if (d.indexed)
        detailLineIndex = f.lineSpot(d.detailFile, "RateIndex");
    prevHigh = f.lineSpot(d.detailFile, "PrevHighRate");
    prevLow = f.lineSpot(d.detailFile, "PrevLowRate");
    prevClose = f.lineSpot(d.detailFile, "CloseRate");
    prevAverage = f.lineSpot(d.detailFile, "PrevAverageRate");
    prevVolume = f.lineSpot(d.detailFile, "PrevVolume");
    lastVolume = f.lineSpot(d.detailFile, "LastVolume");
    dayVolume = f.lineSpot(d.detailFile, "MarketVolume");
    minuteCount = f.lineSpot(d.detailFile, "MinuteCount");
    minuteWidth = f.lineItemWidth(d.detailFile);
    minuteTime = f.lineItemSpot(d.detailFile, "MinuteTime");
    minuteRate = f.lineItemSpot(d.detailFile, "MinuteRate");
    minuteVolume = f.lineItemSpot(d.detailFile, "MinuteVolume");
}

void MarketBoard::setKey(RecordBuilder &b, const std::vector<FieldSpot> &spots,
                         const std::string &instrument) const
{
    size_t at = 0;
    for (size_t i = 0; i < spots.size(); ++i) {
        // Each key part takes its own width from the instrument in order. min() keeps substr from
        // throwing on a short instrument, whose missing parts become empty; for example, widths 2
        // and 2 split 0203 into 02 and 03.
        b.set(spots[i],
              instrument.substr(std::min(at, instrument.size()), desk_.keyParts[i].width));
        at += desk_.keyParts[i].width;
    }
}

MarketBoard::MarketBoard(ExchangeLogic &logic, const MarketBoardDesk &desk)
    : logic_(logic), desk_(desk), f_(logic.fields(), desk)
{
}

bool MarketBoard::readableKey(const std::string &index, const std::string &instrument,
                              bool kept) const
{
    // An indexed desk needs a two-digit index, and a desk without indexes needs an empty one.
    if (desk_.indexed ? index.size() != kIndexWidth || !allDigits(index) : !index.empty())
        return false;
    size_t at = 0;
    for (size_t i = 0; i < desk_.keyParts.size(); ++i) {
        const BoardKeyPart &k = desk_.keyParts[i];
        // With kept, parts are measured by their kept widths; otherwise by their shown widths.
        const size_t width = kept ? keptWidth(i) : k.width;
        if (instrument.size() < at + width)
            return false;
        const std::string part = instrument.substr(at, width);
        at += width;
        // Whether the books still list it is asked when it is shown.
        if (kept && k.keptWidth) {
            if (trimBlanks(part).empty())
                return false;
            continue;
        }
        // A padded part must be a padded code and any other part must be digits only; where the
        // desk lists values, the part must be one of them.
        if (k.padded ? !paddedCode(part) : !allDigits(part))
            return false;
        if (!k.values.empty() &&
            std::find(k.values.begin(), k.values.end(), part) == k.values.end())
            return false;
    }
    // Characters left over after the last part make the key unreadable.
    return at == instrument.size();
}

size_t MarketBoard::keptWidth(size_t part) const
{
    const BoardKeyPart &k = desk_.keyParts[part];
    // A kept width of zero means the part is stored as it is shown.
    return k.keptWidth ? k.keptWidth : k.width;
}

bool MarketBoard::shownInstrument(const std::string &kept, std::string &shown) const
{
    shown.clear();
    size_t at = 0;
    for (size_t i = 0; i < desk_.keyParts.size(); ++i) {
        const BoardKeyPart &k = desk_.keyParts[i];
        std::string part = kept.substr(std::min(at, kept.size()), keptWidth(i));
        at += keptWidth(i);
        // books_ turns each part that has a kept width into its shown text. Without books_, when
        // it cannot turn the part, or when the result is not the shown width, the instrument has
        // no shown form.
        if (k.keptWidth &&
            (!books_ || !books_->recordPart(i, kept, part) || part.size() != k.width))
            return false;
        shown += part;
    }
    return true;
}

bool MarketBoard::keptInstrument(const std::string &shown, std::string &kept) const
{
    kept.clear();
    size_t at = 0;
    for (size_t i = 0; i < desk_.keyParts.size(); ++i) {
        const BoardKeyPart &k = desk_.keyParts[i];
        std::string part = shown.substr(std::min(at, shown.size()), k.width);
        at += k.width;
        if (k.keptWidth) {
            std::string turned;
            // bookPart receives the kept parts converted so far, so a later part can depend on
            // earlier ones; the result must have exactly the kept width.
            if (!books_ || !books_->bookPart(i, kept, part, turned) || turned.size() != k.keptWidth)
                return false;
            part = turned;
        }
        kept += part;
    }
    return true;
}

long long MarketBoard::volumeOf(const BoardDeal &d) const
{
    double unit = desk_.unitYi;
    size_t at = 0;
    for (size_t i = 0; i < desk_.keyParts.size(); ++i) {
        // When the desk names a unit part, that part's text is read as the unit in 億 in place of
        // unitYi; e.g. a part of 05 and a quantity of 3 give 3 × 5 × 100 = 1500 hundredths.
        if (int(i) == desk_.unitPart)
            unit = std::atof(d.instrument.substr(at, keptWidth(i)).c_str());
        at += keptWidth(i);
    }
    // The exact amount: an inquiry deal of 2.5億 counts 250 hundredths.
    return std::llround(d.quantity * unit * kHundredthsPerYi);
}

bool MarketBoard::loadPrevious(const std::string &path, const std::string &csvText,
                               std::string &error)
{
    // The rates and the volume are read below, as the board keeps them.
    CsvForm form{{{"product"}, {"index"}}};
    if (desk_.keyColumn)
        form.columns.push_back({desk_.keyColumn});
    else
        for (const BoardKeyPart &k : desk_.keyParts)
            form.columns.push_back({k.column});
    for (const char *c : {"high", "low", "close", "average", "volume"})
        form.columns.push_back({c});
    CsvTable t;
    if (!t.parse(path, csvText, form, error))
        return false;
    for (size_t r = 0; r < t.rowCount(); ++r) {
        if (t.cell(r, "product") != desk_.product)
            continue;
        const std::string index = t.cell(r, "index");
        std::string key;
        if (desk_.keyColumn)
            key = t.cell(r, desk_.keyColumn);
        else
            for (const BoardKeyPart &k : desk_.keyParts)
                key += t.cell(r, k.column);
        Previous p;
        const std::string volume = t.cell(r, "volume");
        // The key is checked in its kept form. Rates may be blank and read as -1, but the volume
        // must be one to nine digits.
        if (!readableKey(index, key, true) || !readRate(t.cell(r, "high"), p.high) ||
            !readRate(t.cell(r, "low"), p.low) || !readRate(t.cell(r, "close"), p.close) ||
            !readRate(t.cell(r, "average"), p.average) || volume.empty() || volume.size() > 9 ||
            !allDigits(volume))
            return t.refuse(r,
                            std::string(desk_.product) + " needs " +
                                (desk_.indexed ? "a two-digit index, " : "no index, ") +
                                "the key of one of its instruments, rates as 001.6500 and a "
                                "volume in hundredths",
                            error);
        // Each row is added as soon as it reads, so rows read before a refused one stay in
        // previous_.
        p.volume = std::stoll(volume);
        // An instrument's day before is one row (each desk reads its own).
        if (!previous_.emplace(index + key, p).second)
            return t.refuse(r, "a second row of " + index + " " + key, error);
    }
    return true;
}

bool MarketBoard::loadDeals(const std::string &path, const std::string &csvText, std::string &error)
{
    CsvTable t;
    if (!t.parse(path, csvText, {{{"product"}, {"time"}, {"instrument"}, {"rate"}, {"qty"}}},
                 error))
        return false;
    for (size_t r = 0; r < t.rowCount(); ++r) {
        if (t.cell(r, "product") != desk_.product)
            continue;
        const std::string instrument = t.cell(r, "instrument"), qty = t.cell(r, "qty");
        BoardDeal d;
        d.time = t.cell(r, "time");
        // On an indexed desk the instrument cell carries the index first, then the shown key.
        // keptInstrument turns that key into the kept form the board stores, which needs books_.
        const size_t indexWidth = desk_.indexed ? kIndexWidth : 0;
        // The sample names the instrument as the records carry it.
        if (instrument.size() < indexWidth ||
            !readableKey(instrument.substr(0, indexWidth), instrument.substr(indexWidth)) ||
            !keptInstrument(instrument.substr(indexWidth), d.instrument) ||
            !parseQuoteRate(t.cell(r, "rate"), d.rate) || qty.empty() || qty.size() > 3 ||
            !allDigits(qty) || d.time.size() != 6 || !allDigits(d.time))
            return t.refuse(r,
                            "an " + std::string(desk_.product) +
                                " deal needs an instrument of rate index and key, a rate, a "
                                "quantity and a time",
                            error);
        d.index = instrument.substr(0, indexWidth);
        // The quantity is one to three digits in the desk's units; only volumeOf turns it into
        // hundredths.
        d.quantity = std::atoi(qty.c_str());
        // Loaded deals join own_ without a day-store entry.
        own_.push_back(d);
    }
    return true;
}

void MarketBoard::install(FileCatalog &catalog)
{
    // A desk without a market query gets no handlers and no user files.
    if (!desk_.marketQuery)
        return;
    logic_.setHandler(desk_.marketQuery,
                      [this](ExchangeLogic &, const Request &r, std::vector<Envelope> &out) {
                          marketQuery(r, out);
                      });
    logic_.setHandler(desk_.detailQuery,
                      [this](ExchangeLogic &, const Request &r, std::vector<Envelope> &out) {
                          detailQuery(r, out);
                      });
    catalog.putUserFile(marketFileCode(), [this](const std::string &, std::string &bytes) {
        bytes = marketFile();
        return true;
    });
    catalog.putUserFile(detailFileCode(), [this](const std::string &user, std::string &bytes) {
        // The detail file is served only to a user whose last successful detail query left an
        // instrument in detailOf_. It is rebuilt at fetch time, so deals made since the query are
        // shown.
        const auto asked = detailOf_.find(user);
        if (asked == detailOf_.end())
            return false;
        // The remembered key is the index plus the kept instrument, and on an indexed desk the
        // first two characters are the index.
        const size_t at = desk_.indexed ? kIndexWidth : 0;
        bytes = detailFile(asked->second.substr(0, at), asked->second.substr(at));
        return !bytes.empty();
    });
}

bool MarketBoard::previousClose(const std::string &index, const std::string &contract,
                                long long &r) const
{
    const auto p = previous_.find(index + contract);
    // A blank close of -1 counts as no close.
    if (p == previous_.end() || p->second.close < 0)
        return false;
    r = p->second.close;
    return true;
}

void MarketBoard::addDay(std::map<std::string, Today> &days, const BoardDeal &d) const
{
    Today &t = days[d.index + d.instrument];
    t.last = d.rate;
    // The first deal sets both high and low, and later deals widen them. last is whichever deal
    // was added last, so the order in which deals are added decides it.
    t.high = t.high < 0 ? d.rate : std::max(t.high, d.rate);
    t.low = t.low < 0 ? d.rate : std::min(t.low, d.rate);
    // Volume is in hundredths; e.g. a quantity of 2 at a unit of 1億 adds 200.
    const long long volume = volumeOf(d);
    t.volume += volume;
    t.deals.push_back({d.time, d.rate, volume});
}

const std::map<std::string, MarketBoard::Today> &MarketBoard::today() const
{
    // A board without a deal file reads an empty list and zero replacements.
    static const std::vector<DayDeal> kNone;
    const std::vector<DayDeal> &read = deals_ ? deals_->deals(*dealDesk_) : kNone;
    const long long replaced = deals_ ? deals_->replacements(*dealDesk_) : 0;
    // The deal file's deals come before the board's own: one added to it
    // after an own deal was taken in, as one that was replaced, takes the
    // whole day again.
    if (!daysTaken_ || replaced != daysReplaced_ || read.size() < daysRead_ ||
        own_.size() < daysOwn_ || (read.size() > daysRead_ && daysOwn_ > 0)) {
        days_.clear();
        daysRead_ = daysOwn_ = 0;
        daysReplaced_ = replaced;
        daysTaken_ = true;
    }
    // Only deals past the counters are folded in. With three deal-file deals and no own deals
    // counted, a fourth file deal adds just itself; once an own deal has been counted, a new file
    // deal makes the block above clear days_ and fold everything again.
    for (; daysRead_ < read.size(); ++daysRead_) {
        const Deal &d = read[daysRead_].deal;
        addDay(days_, BoardDeal{d.index, d.instrument(), d.time, d.rate, d.quantity});
    }
    for (; daysOwn_ < own_.size(); ++daysOwn_)
        addDay(days_, own_[daysOwn_]);
    return days_;
}

void MarketBoard::dealMade(const Deal &deal, std::vector<Envelope> &out)
{
    // A deal with any empty key part never reaches the board; IrsInquiries::dealt, for example,
    // leaves the second part empty.
    for (const std::string &part : deal.key)
        if (part.empty())
            return;
    const std::string instrument = deal.instrument();
    if (!readableKey(deal.index, instrument, true))
        return;
    // With a deal file, today() reads deals from that file, so only a broadcast is made here.
    // Without one, the deal is added to own_ and saved.
    if (deals_)
        dealt(deal.index, instrument, out);
    else
        dealMade(BoardDeal{deal.index, instrument, deal.time, deal.rate, deal.quantity}, out);
}

void MarketBoard::loadCloses(const std::string &dayBeforeDeals)
{
    // Where a line of the daily trades file has the instrument and the rate.
    const size_t kInstrumentAt = 19, kRateAt = 31, kRateWidth = 8, kQuantityWidth = 3;
    size_t keyWidth = 0;
    for (const BoardKeyPart &k : desk_.keyParts)
        keyWidth += k.width;
    std::istringstream deals(dayBeforeDeals);
    std::string line;
    while (std::getline(deals, line)) {
        long long r = 0;
        // A line shorter than 31 + 8 + 3 = 42 characters, or one with an unreadable rate, is
        // skipped silently. The instrument is two index characters followed by the summed shown
        // key widths.
        if (line.size() >= kRateAt + kRateWidth + kQuantityWidth &&
            parseQuoteRate(line.substr(kRateAt, kRateWidth), r))
            setClose(line.substr(kInstrumentAt, 2), line.substr(kInstrumentAt + 2, keyWidth), r);
    }
}

void MarketBoard::dealMade(const BoardDeal &deal, std::vector<Envelope> &out)
{
    own_.push_back(deal);
    // The entry name is the deal's 1-based place in own_, matching the names the section's save
    // callback gives.
    if (!ownSection_.empty())
        logic_.dayStore().put(ownSection_, std::to_string(own_.size()), {dayLine(deal)});
    dealt(deal.index, deal.instrument, out);
}

// One line per deal: index, instrument, time, rate, quantity in hundredths;
// each an entry under its place in the day.
std::string MarketBoard::dayLine(const BoardDeal &d)
{
    // The quantity is stored as whole hundredths and read back divided by 100; e.g. 2.5 is saved
    // as 250.
    return DayStore::fields({d.index, d.instrument, d.time, std::to_string(d.rate),
                             std::to_string(std::llround(d.quantity * kHundredthsPerYi))});
}

void MarketBoard::keepOwnDeals(const std::string &section)
{
    ownSection_ = section;
    logic_.dayStore().addSection(
        section,
        [this](std::vector<DayStore::Entry> &entries) {
            for (size_t i = 0; i < own_.size(); ++i)
                entries.push_back({std::to_string(i + 1), {dayLine(own_[i])}});
        },
        [this](const std::vector<std::string> &lines, std::function<void()> &take,
               std::string &error) {
            std::vector<BoardDeal> kept;
            std::vector<std::string> f;
            for (const std::string &line : lines) {
                // A line needs five fields: a readable kept key, a six-digit time, a rate of one
                // to seven digits and a quantity of one to nine digits.
                if (!DayStore::split(line, 5, f) || !readableKey(f[0], f[1], true) ||
                    f[2].size() != 6 || !allDigits(f[2]) || f[3].empty() || f[3].size() > 7 ||
                    !allDigits(f[3]) || f[4].empty() || f[4].size() > 9 || !allDigits(f[4])) {
                    error = std::string("not a deal of the ") + desk_.product + " board: [" + line +
                            "]";
                    return false;
                }
                kept.push_back(BoardDeal{f[0], f[1], f[2], std::atoll(f[3].c_str()),
                                         double(std::atoll(f[4].c_str())) / kHundredthsPerYi});
            }
            // Nothing changes until the day store calls take, so a refused line leaves own_ as it
            // was.
            take = [this, kept] {
                own_ = kept;
                forgetDays();
            };
            return true;
        });
}

void MarketBoard::dealt(const std::string &index, const std::string &contract,
                        std::vector<Envelope> &out)
{
    std::string shown;
    // A series the books no longer list has no broadcast.
    if (!shownInstrument(contract, shown))
        return;
    // When made returns empty nothing is sent; otherwise each login in loggedIn gets one envelope.
    const std::string market = logic_.made(broadcastRecord(index, contract));
    for (const auto &login : logic_.loggedIn())
        if (!market.empty())
            out.push_back({login.second, market});
}

RecordBuilder MarketBoard::broadcastRecord(const std::string &index,
                                           const std::string &contract) const
{
    const auto &days = today();
    const auto it = days.find(index + contract);
    // An instrument without deals today takes kNoDeals, and one without a day-before row gets a
    // blank close.
    const Today &t = it == days.end() ? kNoDeals : it->second;
    const auto p = previous_.find(index + contract);
    RecordBuilder b = logic_.record(f_.day, "00000000", "0000");
    std::string shown;
    // If the instrument has no shown form, the key fields are set empty.
    setKey(b, f_.dayKey, shownInstrument(contract, shown) ? shown : std::string());
    b.set(f_.last, rate(t.last))
        .set(f_.high, rate(t.high))
        .set(f_.low, rate(t.low))
        .set(f_.close, rate(p == previous_.end() ? -1 : p->second.close))
        .set(f_.volume, zeroPadded(t.volume, int(f_.volume.width)));
    if (desk_.indexed)
        b.set(f_.index, index);
    return b;
}

std::vector<std::string> MarketBoard::dealtInstruments() const
{
    std::vector<std::string> dealt;
    // Keys are the index plus the kept instrument, in the map's order.
    for (const auto &t : today())
        dealt.push_back(t.first);
    return dealt;
}

std::string MarketBoard::marketFile() const
{
    const auto &days = today();
    // A sorted set joins instruments that have a day-before row with those dealt today, each
    // listed once.
    std::set<std::string> keys;
    for (const auto &p : previous_)
        keys.insert(p.first);
    for (const auto &t : days)
        keys.insert(t.first);
    std::string file;
    for (const std::string &key : keys) {
        const auto it = days.find(key);
        const Today &t = it == days.end() ? kNoDeals : it->second;
        const auto p = previous_.find(key);
        std::string shown;
        // A series whose strike left its bond's list is off the file.
        if (!shownInstrument(key.substr(f_.marketIndex.width), shown))
            continue;
        RecordBuilder line = RecordBuilder::line(desk_.marketFile, f_.marketLine);
        setKey(line, f_.marketKey, shown);
        // A board without rate indexes has no field for one.
        if (desk_.indexed)
            line.set(f_.marketIndex, key.substr(0, f_.marketIndex.width));
        line.set(f_.marketLast, rate(t.last))
            .set(f_.marketHigh, rate(t.high))
            .set(f_.marketLow, rate(t.low))
            .set(f_.marketClose, rate(p == previous_.end() ? -1 : p->second.close))
            .set(f_.marketVolume, zeroPadded(t.volume, int(f_.marketVolume.width)));
        const std::string made = logic_.made(line);
        if (!made.empty())
            file += made + "\r\n";
    }
    return file;
}

std::string MarketBoard::detailFile(const std::string &index, const std::string &contract) const
{
    const std::string key = index + contract;
    const auto &days = today();
    const auto it = days.find(key);
    const auto p = previous_.find(key);
    std::string shown;
    if ((it == days.end() && p == previous_.end()) || !shownInstrument(contract, shown))
        return std::string();
    const Today &t = it == days.end() ? kNoDeals : it->second;
    const Previous prev = p == previous_.end() ? Previous() : p->second;
    // The last volume is the newest trade's volume, or zero when there are no trades today.
    const long long last = t.deals.empty() ? 0 : t.deals.back().volume;
    // The deals by minute: the weighted average rate and the volume of each.
    struct Minute {
        std::string hhmm;
        long long weighted = 0;
        long long volume = 0;
    };
    std::vector<Minute> minutes;
    // Only adjacent trades with the same hhmm share a minute, so the grouping relies on the trades
    // being in time order.
    for (const Trade &d : t.deals) {
        const std::string hhmm = d.time.substr(0, 4);
        if (minutes.empty() || minutes.back().hhmm != hhmm)
            minutes.push_back({hhmm, 0, 0});
        minutes.back().weighted += d.rate * d.volume;
        minutes.back().volume += d.volume;
    }
    // The latest minutes that the count can say.
    size_t most = 1;
    for (size_t i = 0; i < f_.minuteCount.width; ++i)
        most *= 10;
    // With a two-digit count, most is 100; at 100 or more minutes only the latest 99 are kept, the
    // largest count the field can show.
    if (minutes.size() >= most)
        minutes.erase(minutes.begin(), minutes.end() - long(most - 1));
    RecordBuilder line = RecordBuilder::line(desk_.detailFile, f_.detailLine);
    setKey(line, f_.detailLineKey, shown);
    if (desk_.indexed)
        line.set(f_.detailLineIndex, index);
    line.set(f_.prevHigh, rate(prev.high))
        .set(f_.prevLow, rate(prev.low))
        .set(f_.prevClose, rate(prev.close))
        .set(f_.prevAverage, rate(prev.average))
        .set(f_.prevVolume, zeroPadded(prev.volume, int(f_.prevVolume.width)))
        .set(f_.lastVolume, zeroPadded(last, int(f_.lastVolume.width)))
        .set(f_.dayVolume, zeroPadded(t.volume, int(f_.dayVolume.width)))
        .set(f_.minuteCount,
             zeroPadded(static_cast<long long>(minutes.size()), int(f_.minuteCount.width)));
    // Each minute's rate is the volume-weighted average rounded half up: rates 10 and 20 with
    // volumes 1 and 3 give (70 + 2) / 4 = 18. A minute of zero volume shows its weighted sum.
    for (const Minute &m : minutes)
        line.add(
            RecordBuilder::item(f_.minuteWidth)
                .set(f_.minuteTime, m.hhmm)
                .set(f_.minuteRate,
                     quoteRateText(m.volume ? (m.weighted + m.volume / 2) / m.volume : m.weighted))
                .set(f_.minuteVolume, zeroPadded(m.volume, int(f_.minuteVolume.width))));
    const std::string made = logic_.made(line);
    return made.empty() ? made : made + "\r\n";
}

void MarketBoard::marketQuery(const Request &req, std::vector<Envelope> &out) const
{
    // Any day-before row or deal today makes the answer 0000 with the market file's code;
    // otherwise the answer carries 0002 and no file code.
    const bool any = !previous_.empty() || !today().empty();
    logic_.send(out, req.terminal,
                logic_.record(f_.marketAnswer, req.formID(), any ? "0000" : "0002")
                    .set(f_.marketFile, any ? marketFileCode() : ""));
}

void MarketBoard::detailQuery(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    std::string shown, key;
    // The request carries the shown key and the index. Its size is checked first, then the key is
    // read and turned into its kept form, and finally there must be something to show.
    for (const FieldSpot &k : f_.detailKey)
        shown += fieldAt(r, k);
    const std::string index = fieldAt(r, f_.detailIndex);
    std::string error = "0000";
    if (r.size() != f_.detail.length)
        error = "0003";
    else if (!readableKey(index, shown) || !keptInstrument(shown, key))
        error = desk_.unreadableKey;
    else if (detailFile(index, key).empty())
        error = "0002";
    // Only an answer of 0000 records the index plus kept key for the user, which the detail file
    // reads later.
    if (error == "0000")
        detailOf_[req.user] = index + key;
    logic_.send(out, req.terminal,
                logic_.record(f_.detailAnswer, req.formID(), error)
                    .set(f_.detailFile, error == "0000" ? detailFileCode() : ""));
}

} // namespace korzgw
