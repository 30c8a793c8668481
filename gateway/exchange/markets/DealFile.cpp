/*
 * Keeps each desk's deals of the day and what is derived from them: every party's deal line for
 * the deal query, the quota used per user and per pair of firms, and the last rate of each
 * instrument. dealMade is the one way a deal enters. It draws a number from the counter every desk
 * shares, writes the deal to the desk's day-store section, keeps both parties' lines, lowers their
 * quotas and pushes the own-deal record. load sends the sample deals down that same path with
 * nothing pushed. install registers the query handlers, the user files and the day-store sections.
 * A successful day-store read replaces a desk's deals and calls recount to rebuild everything
 * derived.
 */
#include "exchange/markets/DealFile.h"

#include "exchange/markets/QuoteDesk.h"
#include "stores/CsvTable.h"
#include "stores/DayStore.h"
#include "stores/GatewayIo.h"
#include "stores/GatewayText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace korzgw
{

namespace
{

// The rights that see the deals of the firm's other traders: company
// manager (bit 31), risk control (18), deal reports (17), back office (16).
const unsigned long long kSeesFirmDeals = (1ULL << 31) | (1ULL << 18) | (1ULL << 17) | (1ULL << 16);

// The deal numbers' counter as the day store knew it before it served
// every desk.
const char *const kFormerNumbersName = "FraDealNumber";

// True only for a non-empty run of at most `most` decimal digits. With most 6, "000123" passes,
// while "1234567" and "" fail.
bool digitsOf(const std::string &s, size_t most)
{
    return !s.empty() && s.size() <= most && allDigits(s);
}

std::string trimLine(const std::string &s)
{
    // Strips blanks and carriage returns at both ends, so a CRLF file reads like an LF one. A line
    // of only blanks becomes empty.
    const size_t b = s.find_first_not_of(" \r");
    if (b == std::string::npos)
        return std::string();
    // b was found, so find_last_not_of also succeeds at b or later, and the length is at least 1.
    return s.substr(b, s.find_last_not_of(" \r") - b + 1);
}

// The value fitted to its field: blank-padded, or cut at a Big5 character.
std::string fitted(const std::string &value, const FieldSpot &spot)
{
    // Only the spot's width matters here; the value is blank-padded to it, or cut without
    // splitting a Big5 character.
    return fitBig5(value, spot.width);
}

} // namespace

std::string Deal::instrument() const
{
    // The key parts are joined with no separator; with the index, the result keys lastRates and
    // lastBookRates.
    std::string text;
    for (const std::string &part : key)
        text += part;
    return text;
}

// Resolves every field position once from the desk table's field names. A desk without a query
// leaves the query spots default, and one without an own deal stops before the line fields.
DealFile::Desk::Desk(RecordFields &f, const DealDesk &d) : table(&d)
{
    if (d.query) {
        query = f.shape(d.query);
        firm = f.spot(d.query, "UserFirm");
        trader = f.spot(d.query, "UserNumber");
        answer = f.shape(d.answer);
        file = f.spot(d.answer, "FileCode");
    }
    if (!d.ownDeal)
        return;
    ownDeal = f.shape(d.ownDeal);
    lineFirm = f.spot(d.ownDeal, "BrokerID");
    lineTicket = f.spot(d.ownDeal, "QuoteID");
    lineName = f.spot(d.ownDeal, "UserChineseName");
    lineTime = f.spot(d.ownDeal, "DealTime");
    lineSide = f.spot(d.ownDeal, "Side");
    lineRate = f.spot(d.ownDeal, "Rate");
    lineNotional = f.spot(d.ownDeal, "Notional");
    lineContra = f.spot(d.ownDeal, "ContraBroker");
    lineTicketShown = f.spot(d.ownDeal, "ContraTicket");
    lineNumber = f.spot(d.ownDeal, "DealNumber");
    if (d.lineIndexName)
        lineIndexName = f.spot(d.ownDeal, "RateIndexName");
    for (const char *name : d.lineFields)
        lineOwn.push_back(f.spot(d.ownDeal, name));
    for (const char *name : d.partyFields) {
        lineParty.push_back(f.spot(d.ownDeal, name));
        // Set when the desk's party fields include "Rate", so ownDeal leaves that field to
        // partyValues instead of writing the books' rate.
        rateByParty = rateByParty || std::string(name) == "Rate";
    }
}

DealFile::DealFile(ExchangeLogic &logic, const std::vector<const DealDesk *> &desks) : logic_(logic)
{
    // install and keepDay capture pointers to these Desk entries, so desks_ must not grow after
    // construction. Each emplace_back here stays within the reserved size.
    desks_.reserve(desks.size());
    for (const DealDesk *d : desks)
        desks_.emplace_back(logic.fields(), *d);
}

std::vector<const DealDesk *> DealFile::desks() const
{
    std::vector<const DealDesk *> tables;
    for (const Desk &d : desks_)
        tables.push_back(d.table);
    return tables;
}

void DealFile::forgetQueries(const std::string &user)
{
    // The catalog's user file for this user then returns false on every desk until he queries
    // again.
    for (Desk &d : desks_)
        d.lastFile.erase(user);
}

DealFile::Desk &DealFile::deskOf(const DealDesk &desk)
{
    // Reuses the const lookup; the const_cast only removes a const that was added here on a
    // non-const object.
    return const_cast<Desk &>(static_cast<const DealFile &>(*this).deskOf(desk));
}

const DealFile::Desk &DealFile::deskOf(const DealDesk &desk) const
{
    // Matches the table by address, not by name, so the same DealDesk object given to the
    // constructor must be passed.
    for (const Desk &d : desks_)
        if (d.table == &desk)
            return d;
    // Every desk that deals is given when the deals are made.
    return desks_.front();
}

bool DealFile::load(const std::string &folder, const GatewayData &people, std::string &error)
{
    // "data" becomes "data/", while "data/" and "" stay as they are.
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    std::string names;
    if (!readFileBytes(dir + "base/korzfrate", names, error))
        return false;
    std::istringstream lines(names);
    std::string line;
    while (std::getline(lines, line)) {
        line = trimLine(line);
        // The first two characters are the index code and the rest is its name, e.g. "ABname" maps
        // "AB" to "name". Lines of two characters or fewer are skipped, and a repeated code keeps
        // its last name.
        if (line.size() > 2)
            indexNames_[line.substr(0, 2)] = line.substr(2);
    }

    // Each desk reads its instrument, quantity and rate as its sample rule says.
    CsvTable t;
    // A file or row the table cannot read fails the whole load, with CsvTable's reason in error.
    if (!t.load(dir + "deals.csv",
                {{keyColumn("product"),
                  {"time", CsvCell::Digits},
                  keyColumn("ticket"),
                  {"buyer"},
                  {"seller"},
                  {"instrument"},
                  {"rate"},
                  {"qty"},
                  {"buyerUser", CsvCell::Text, CsvCount::One, true},
                  {"sellerUser", CsvCell::Text, CsvCount::One, true}}},
                error))
        return false;
    for (size_t r = 0; r < t.rowCount(); ++r) {
        // A row's product is matched to a desk by table name. Rows of an unknown product, or of a
        // desk without a sample rule, are skipped without error.
        const auto desk = std::find_if(desks_.begin(), desks_.end(), [&](const Desk &d) {
            return t.cell(r, "product") == d.table->name;
        });
        if (desk == desks_.end() || !desk->table->sample)
            continue;
        const DealDesk &table = *desk->table;
        Deal d;
        d.time = t.cell(r, "time");
        d.date = logic_.today();
        // The desk's sample rule fills the instrument, quantity and rate. The first row that fails
        // either step aborts the load, and the error quotes that rule.
        if (!table.sample(t.cell(r, "instrument"), t.cell(r, "qty"), d) ||
            !parseQuoteRate(t.cell(r, "rate"), d.rate))
            return t.refuse(r, table.sampleRule, error);
        // Both parties' own ticket: one the day's trades and quotes cannot take.
        const std::string ticket = t.cell(r, "ticket");
        // Party fields are {user, firm, ticket, shown firm, shown ticket}: the firm is also the
        // shown firm, and the shown ticket stays empty, so noteRate does not treat a sample deal
        // as on the books.
        d.buyer = {t.cell(r, "buyerUser"), t.cell(r, "buyer"), ticket, t.cell(r, "buyer")};
        d.seller = {t.cell(r, "sellerUser"), t.cell(r, "seller"), ticket, t.cell(r, "seller")};
        // The sample's people dealt them, whoever holds their IDs now.
        for (DealParty *p : {&d.buyer, &d.seller}) {
            // The user number is fixed now from the sample's people. An empty or unknown user
            // leaves it empty, and then dealMade and keep look the ID up among the current users.
            const GatewayUser *u = p->user.empty() ? nullptr : people.findUser(p->user);
            p->number = u ? u->userNumber : std::string();
        }
        // Nobody is logged in yet: nothing goes out.
        std::vector<Envelope> none;
        // Samples use the shared deal numbers too. If none are left, dealMade returns 0 and this
        // row is dropped silently.
        dealMade(table, d, false, none);
    }
    return true;
}

void DealFile::install(FileCatalog &catalog)
{
    // The day-store sections and the counter are registered before the handlers, for every desk,
    // even one without a query.
    keepDay();
    for (Desk &desk : desks_) {
        if (!desk.table->query)
            continue;
        // Stable because desks_ never grows after construction.
        Desk *d = &desk;
        logic_.setHandler(desk.query.funCode,
                          [this, d](ExchangeLogic &, const Request &req,
                                    std::vector<Envelope> &out) { answerQuery(*d, req, out); });
        // The deal file is the user's last successful answer. Without one (never asked, or
        // forgotten) the catalog gets false.
        catalog.putUserFile(desk.table->fileCode, [d](const std::string &user, std::string &bytes) {
            const auto it = d->lastFile.find(user);
            if (it == d->lastFile.end())
                return false;
            bytes = it->second;
            return true;
        });
    }
}

RecordBuilder DealFile::ownDeal(const Desk &desk, const Deal &d, bool buyerSide,
                                int dealNumber) const
{
    const DealParty &me = buyerSide ? d.buyer : d.seller;
    const DealParty &other = buyerSide ? d.seller : d.buyer;
    // Looked up by ID and user number, so the name is that of the person who dealt even if his ID
    // now belongs to someone else.
    const GatewayUser *u = me.user.empty() ? nullptr : logic_.data().findPerson(me.user, me.number);
    char notional[32];
    // Right-aligned in the field's width with two decimals, e.g. width 7 and 2.5 give "   2.50".
    std::snprintf(notional, sizeof notional, "%*.2f", int(desk.lineNotional.width),
                  desk.table->notional(d));
    const auto name = indexNames_.find(d.index);
    // A pushed own deal carries an all-zero form ID and error code "0000", as answerQuery's
    // records carry the request's form ID and the error code.
    RecordBuilder b = logic_.record(desk.ownDeal, "00000000", "0000");
    b.set(desk.lineFirm, fitted(me.firm, desk.lineFirm))
        .set(desk.lineTicket, fitted(me.ticket, desk.lineTicket))
        .set(desk.lineName, fitted(u ? u->userName : "", desk.lineName))
        .set(desk.lineTime, fitted(d.time, desk.lineTime))
        .set(desk.lineSide, buyerSide ? "B" : "S")
        .set(desk.lineNotional, notional)
        .set(desk.lineContra,
             fitted(other.shownFirm.empty() ? other.firm : other.shownFirm, desk.lineContra))
        .set(desk.lineTicketShown,
             fitted(other.shownTicket.empty() ? other.ticket : other.shownTicket,
                    desk.lineTicketShown))
        .set(desk.lineNumber, zeroPadded(dealNumber, int(desk.lineNumber.width)));
    // A desk whose rate is no rate of the books (a bond option's premium)
    // writes the field itself.
    if (!desk.rateByParty)
        b.set(desk.lineRate, quoteRateText(d.rate));
    // An index code with no name in base/korzfrate shows the code itself.
    if (desk.table->lineIndexName)
        b.set(desk.lineIndexName,
              fitted(name == indexNames_.end() ? d.index : name->second, desk.lineIndexName));
    const std::vector<std::string> own = desk.table->lineValues(d);
    // Values go to the desk's own fields by position; the shorter of the two lists decides how
    // many are set.
    for (size_t i = 0; i < desk.lineOwn.size() && i < own.size(); ++i)
        b.set(desk.lineOwn[i], fitted(own[i], desk.lineOwn[i]));
    if (desk.table->partyValues) {
        // The party's values depend on his side and on the day's risk-free rate.
        const std::vector<std::string> party =
            desk.table->partyValues(d, DealLineTerms{buyerSide, logic_.data().riskFreeRate()});
        for (size_t i = 0; i < desk.lineParty.size() && i < party.size(); ++i)
            b.set(desk.lineParty[i], fitted(party[i], desk.lineParty[i]));
    }
    return b;
}

std::string DealFile::line(const DealDesk &table, const Deal &d, bool buyerSide,
                           int dealNumber) const
{
    // A desk without an own-deal record keeps empty lines, so its query never finds anything for
    // it.
    if (!table.ownDeal)
        return std::string();
    const std::string record = logic_.made(ownDeal(deskOf(table), d, buyerSide, dealNumber));
    const size_t header = logic_.fields().header().length;
    // The line is the record's body: the built record minus the common header, or empty if the
    // record is shorter than the header.
    return record.size() < header ? std::string() : record.substr(header);
}

int DealFile::dealMade(const DealDesk &table, const Deal &dealt, bool sellerFirst,
                       std::vector<Envelope> &out)
{
    long long number = 0;
    // Every way of dealing asks hasNumberLeft() before it deals.
    if (!dealNumbers_.next(number))
        return 0;
    Deal d = dealt;
    for (DealParty *p : {&d.buyer, &d.seller}) {
        // Only a party with a user but no number is resolved now, to the current holder of his ID.
        // Sample parties already carry theirs.
        const GatewayUser *u =
            p->user.empty() || !p->number.empty() ? nullptr : logic_.data().findUser(p->user);
        if (u)
            p->number = u->userNumber;
    }
    Desk &desk = deskOf(table);
    const int dealNumber = static_cast<int>(number);
    // The deal is appended before the day-store write, so its key is its 1-based position (the
    // third deal gets "3"), matching keepDay's writer.
    desk.made.push_back(DayDeal{d, dealNumber, sellerFirst});
    noteRate(desk, d);
    logic_.dayStore().put(table.daySection, std::to_string(desk.made.size()),
                          {dayLine(table, desk.made.back())});
    for (int i = 0; i < 2; ++i) {
        // Without sellerFirst, pass 0 is the buyer and pass 1 the seller; with it, the order
        // flips. recount replays this order so the kept lines stay in it.
        const bool buyerSide = (i == 0) != sellerFirst;
        const DealParty &party = buyerSide ? d.buyer : d.seller;
        if (table.ownDeal)
            keep(desk, party, line(table, d, buyerSide, dealNumber));
        // A party without a user still has his line kept, so a firm-wide query lists it, but no
        // quota is lowered and nothing is pushed.
        if (party.user.empty())
            continue;
        // The exact amount: a deal of 2.5億 uses 25 000, not 30 000.
        lowerQuota(party, table.quotaOf(d), std::llround(table.notional(d) * kQuotaUnitsPerYi));
        if (table.ownDeal)
            logic_.push(party.user, ownDeal(desk, d, buyerSide, dealNumber), out);
    }
    // Firm-pair use is counted once per deal, not once per side.
    useBetween(d, table.quotaOf(d), std::llround(table.notional(d) * kQuotaUnitsPerYi));
    return dealNumber;
}

const std::vector<DayDeal> &DealFile::deals(const DealDesk &desk) const
{
    return deskOf(desk).made;
}

bool DealFile::lastRate(const DealDesk &table, const std::string &index,
                        const std::string &instrument, long long &rate, bool onBooks) const
{
    const Desk &desk = deskOf(table);
    // The on-books map only holds deals where a party was shown a ticket, so it can lack an
    // instrument that lastRates has.
    const auto &rates = onBooks ? desk.lastBookRates : desk.lastRates;
    const auto last = rates.find({index, instrument});
    if (last == rates.end())
        return false;
    rate = last->second;
    return true;
}

void DealFile::noteRate(Desk &desk, const Deal &d)
{
    // A later deal of the same index and instrument overwrites the earlier rate; order of replay
    // therefore decides the result.
    desk.lastRates[{d.index, d.instrument()}] = d.rate;
    if (!d.buyer.shownTicket.empty() || !d.seller.shownTicket.empty())
        desk.lastBookRates[{d.index, d.instrument()}] = d.rate;
}

void DealFile::recount()
{
    // Rebuilds everything from desk.made. Each derived store is cleared first, then every deal is
    // replayed in order, without day-store writes or pushes.
    for (Desk &desk : desks_)
        desk.kept.clear();
    // Only each desk's quota slots, firstQuota up to firstQuota + quotas, are zeroed, and only
    // those the user's vector already has; other slots keep their values.
    for (GatewayUser &u : logic_.mutableData().mutableUsers())
        for (const Desk &desk : desks_)
            for (size_t i = desk.table->firstQuota;
                 i < desk.table->firstQuota + desk.table->quotas && i < u.quotaUsed.size(); ++i)
                u.quotaUsed[i] = 0;
    firmUse_.clear();
    for (Desk &desk : desks_) {
        desk.lastRates.clear();
        desk.lastBookRates.clear();
    }
    // Replays each desk's deals oldest first, so the last rate noted is that of the day's last
    // deal.
    for (Desk &desk : desks_)
        for (const DayDeal &m : desk.made) {
            noteRate(desk, m.deal);
            useBetween(m.deal, desk.table->quotaOf(m.deal),
                       std::llround(desk.table->notional(m.deal) * kQuotaUnitsPerYi));
            for (int i = 0; i < 2; ++i) {
                const bool buyerSide = (i == 0) != m.sellerFirst;
                const DealParty &party = buyerSide ? m.deal.buyer : m.deal.seller;
                if (desk.table->ownDeal)
                    keep(desk, party, line(*desk.table, m.deal, buyerSide, m.number));
                if (!party.user.empty())
                    lowerQuota(party, desk.table->quotaOf(m.deal),
                               std::llround(desk.table->notional(m.deal) * kQuotaUnitsPerYi));
            }
        }
}

// One line per deal: number, seller first (1/0), the buyer's and the
// seller's user number, the desk's fields, then the buyer and the seller
// (user, firm, ticket, shown firm, shown ticket). A line of a day store
// written before korzgw kept the numbers has none.
std::string DealFile::dayLine(const DealDesk &desk, const DayDeal &m)
{
    // A line with dayFieldCount desk fields has 4 + dayFieldCount + 10 fields; a party without a
    // number writes an empty field.
    std::vector<std::string> f{std::to_string(m.number), m.sellerFirst ? "1" : "0",
                               m.deal.buyer.number, m.deal.seller.number};
    for (const std::string &v : desk.dayFields(m.deal))
        f.push_back(v);
    for (const DealParty *p : {&m.deal.buyer, &m.deal.seller})
        for (const std::string &v : {p->user, p->firm, p->ticket, p->shownFirm, p->shownTicket})
            f.push_back(v);
    return DayStore::fields(f);
}

bool DealFile::dayParties(const std::string &line, DealParty &buyer, DealParty &seller)
{
    std::vector<std::string> f;
    // Twelve is the smallest count accepted, which allows two fields before the ten party fields.
    if (!DayStore::splitAll(line, f) || f.size() < 12)
        return false;
    // The parties are always the last ten fields, e.g. with 16 fields the buyer starts at 6 and
    // the seller at 11.
    const size_t p = f.size() - 10;
    buyer = DealParty{f[p], f[p + 1], f[p + 2], f[p + 3], f[p + 4]};
    seller = DealParty{f[p + 5], f[p + 6], f[p + 7], f[p + 8], f[p + 9]};
    return true;
}

bool DealFile::readDay(Desk &desk, const std::vector<std::string> &lines,
                       std::function<void()> &take, std::string &error)
{
    const DealDesk &table = *desk.table;
    // The field count of an unnumbered line; a numbered one has two more. With dayFieldCount 5,
    // these are 17 and 19.
    const size_t count = 2 + table.dayFieldCount + 10;
    std::vector<DayDeal> kept;
    std::vector<std::string> f;
    for (const std::string &line : lines) {
        DayDeal m;
        // With the parties' numbers, or (an older line) without.
        const bool numbered = DayStore::splitAll(line, f) && f.size() == count + 2;
        const size_t fields = numbered ? 4 : 2;
        // The number is up to six digits, the flag is "0" or "1", and party numbers are empty or
        // digits. The desk's own fields lie between the first 2 or 4 fields and the last ten.
        if ((!numbered && !DayStore::split(line, count, f)) || !digitsOf(f[0], 6) ||
            (f[1] != "0" && f[1] != "1") ||
            (numbered &&
             ((!f[2].empty() && !allDigits(f[2])) || (!f[3].empty() && !allDigits(f[3])))) ||
            !table.readDay(std::vector<std::string>(f.begin() + long(fields), f.end() - 10),
                           m.deal)) {
            // The first bad line fails the whole section, and nothing is taken.
            error = std::string("not ") + table.dayName + ": [" + line + "]";
            return false;
        }
        m.number = std::atoi(f[0].c_str());
        m.sellerFirst = f[1] == "1";
        const size_t parties = f.size() - 10;
        m.deal.buyer =
            DealParty{f[parties], f[parties + 1], f[parties + 2], f[parties + 3], f[parties + 4]};
        m.deal.seller = DealParty{f[parties + 5], f[parties + 6], f[parties + 7], f[parties + 8],
                                  f[parties + 9]};
        if (numbered) {
            m.deal.buyer.number = f[2];
            m.deal.seller.number = f[3];
        }
        kept.push_back(m);
    }
    Desk *d = &desk;
    // Deferred, so nothing changes unless take is called. The lambda holds its own copy of the
    // deals read.
    take = [this, d, kept] {
        d->made = kept;
        // Counting a replacement tells readers of deals() to rebuild what they keep.
        ++d->replaced;
        // Must run before recount, so that samples dropped for a clashing number leave no lines or
        // quota behind.
        dropSamplesNumberedTwice();
        recount();
        // The numbers go on after every deal kept, whatever the counters say.
        for (const DayDeal &m : d->made)
            dealNumbers_.continueAfter(m.number);
    };
    return true;
}

void DealFile::keepDay()
{
    // Registered under both names, so a day store that kept the counter under the former name
    // still restores it.
    logic_.dayCounters().add(dealNumbers_, kFormerNumbersName);
    // Each deal an entry under its place in the desk's day (1, 2 ...): deals
    // are only ever added, and two of one number are seen when read.
    DayStore &store = logic_.dayStore();
    for (Desk &desk : desks_) {
        Desk *d = &desk;
        store.addSection(
            desk.table->daySection,
            [d](std::vector<DayStore::Entry> &entries) {
                // Entries are keyed 1..n by position, the same keys dealMade gives each deal as it
                // is put.
                for (size_t i = 0; i < d->made.size(); ++i)
                    entries.push_back({std::to_string(i + 1), {dayLine(*d->table, d->made[i])}});
            },
            [this, d](const std::vector<std::string> &lines, std::function<void()> &take,
                      std::string &error) { return readDay(*d, lines, take, error); });
        // A day store set aside unread: the numbers go on after every deal
        // number found in it.
        store.addSalvage(desk.table->daySection, [this](const std::vector<std::string> &,
                                                        const std::vector<std::string> &lines) {
            // Only the first field is checked; a line whose number is empty or longer than six
            // digits adds nothing.
            std::vector<std::string> f;
            for (const std::string &line : lines)
                if (DayStore::splitAll(line, f) && digitsOf(f[0], 6))
                    dealNumbers_.continueAfter(std::atoll(f[0].c_str()));
        });
    }
    // One numbering for every desk's deals: a number kept twice would be
    // told twice. Of the sections read only (each line read begins with its
    // deal's number), so that a read that failed leaves nothing behind.
    store.addCheck([this](const DayStore::ReadLines &read, std::string &error) {
        // readDesks_ and the numbers are rebuilt on every check, so a desk counts as read only in
        // the last store checked.
        std::vector<int> numbers;
        readDesks_.clear();
        for (const Desk &desk : desks_) {
            const auto section = read.find(desk.table->daySection);
            if (section == read.end())
                continue;
            readDesks_.push_back(&desk);
            for (const std::string &line : section->second)
                numbers.push_back(std::atoi(line.c_str()));
        }
        std::sort(numbers.begin(), numbers.end());
        // Sorting brings equal numbers next to each other, e.g. 3, 7, 7 reports "000007".
        const auto twice = std::adjacent_find(numbers.begin(), numbers.end());
        if (twice != numbers.end())
            error = "the deal number " + zeroPadded(*twice, 6) + " is kept twice";
        // Kept sorted, so that dropSamplesNumberedTwice can use binary_search.
        storeNumbers_.swap(numbers);
        return error.empty();
    });
}

void DealFile::dropSamplesNumberedTwice()
{
    for (Desk &desk : desks_) {
        // A desk whose section was read holds the store's deals, not samples, so it is left alone.
        if (std::find(readDesks_.begin(), readDesks_.end(), &desk) != readDesks_.end())
            continue;
        const auto kept =
            std::remove_if(desk.made.begin(), desk.made.end(), [this](const DayDeal &m) {
                return std::binary_search(storeNumbers_.begin(), storeNumbers_.end(), m.number);
            });
        // The replacement is counted only if a deal was actually removed.
        if (kept != desk.made.end())
            ++desk.replaced;
        desk.made.erase(kept, desk.made.end());
    }
}

void DealFile::keep(Desk &desk, const DealParty &party, const std::string &line)
{
    // His deal query lists it, a later person of his ID's does not.
    const GatewayUser *u =
        party.user.empty() || !party.number.empty() ? nullptr : logic_.data().findUser(party.user);
    // A party's number given with the deal wins; otherwise the current holder of the ID, or an
    // empty number when there is none.
    desk.kept.push_back({party.firm, u ? u->userNumber : party.number, line});
}

void DealFile::lowerQuota(const DealParty &party, size_t index, long long units)
{
    // A person no longer found under that ID and number uses no quota.
    GatewayUser *u = logic_.mutableData().findPerson(party.user, party.number);
    if (!u)
        return;
    if (u->quotaUsed.size() <= index)
        u->quotaUsed.resize(index + 1, 0);
    u->quotaUsed[index] += units;
}

void DealFile::useBetween(const Deal &deal, size_t quota, long long units)
{
    const std::string &b = deal.buyer.firm, &s = deal.seller.firm;
    // A deal within one firm is not counted. minmax orders the pair, so (A, B) and (B, A) share
    // one entry.
    if (b != s)
        firmUse_[std::minmax(b, s)][quota] += units;
}

long long DealFile::usedBetween(const std::string &firm, const std::string &other,
                                size_t quota) const
{
    const auto pair = firmUse_.find(std::minmax(firm, other));
    if (pair == firmUse_.end())
        return 0;
    const auto used = pair->second.find(quota);
    // 0 when the firms have not dealt with each other, or not on that quota.
    return used == pair->second.end() ? 0 : used->second;
}

std::string DealFile::query(const DealDesk &table, const std::string &user, const std::string &key,
                            std::string &errorCode) const
{
    const Desk &desk = deskOf(table);
    const GatewayUser *u = logic_.data().findUser(user);
    const size_t firmWidth = desk.firm.width;
    // An unknown user, or a key that is not exactly the firm width plus the trader width, gets
    // "0003".
    if (!u || key.size() != firmWidth + desk.trader.width) {
        errorCode = "0003";
        return std::string();
    }
    // "?" throughout: his own firm, or all of its traders.
    const std::string asked = key.substr(0, firmWidth);
    const std::string firm = asked == std::string(firmWidth, '?') ? u->firm : asked;
    const std::string trader = key.substr(firmWidth);
    // userType is read as a decimal bit mask; a non-numeric value gives 0, and so no rights.
    const unsigned long long rights = std::strtoull(u->userType.c_str(), nullptr, 10);
    const bool own = firm == u->firm && trader == u->userNumber;
    // Any other firm is refused with "0002". Within his own firm, anything but his own number,
    // including all "?", needs one of the firm-wide rights.
    if (firm != u->firm || (!own && !(rights & kSeesFirmDeals))) {
        errorCode = "0002";
        return std::string();
    }
    std::string file;
    for (const Kept &k : desk.kept)
        if (k.firm == firm && (trader == std::string(trader.size(), '?') || k.number == trader))
            file += k.line + "\r\n";
    // "0001" means the query was allowed but found no line.
    errorCode = file.empty() ? "0001" : "0000";
    return file;
}

void DealFile::answerQuery(Desk &desk, const Request &req, std::vector<Envelope> &out)
{
    std::string errorCode = "0003";
    std::string file;
    const std::string &r = req.record;
    // A record of the wrong length is never queried and keeps error "0003".
    if (r.size() == desk.query.length)
        file = query(*desk.table, req.user, fieldAt(r, desk.firm) + fieldAt(r, desk.trader),
                     errorCode);
    // Only a successful answer replaces the cached file; a failed query leaves the previous one in
    // place.
    if (errorCode == "0000")
        desk.lastFile[req.user] = file;
    // The file code is sent only with "0000"; otherwise the field is empty.
    logic_.send(out, req.terminal,
                logic_.record(desk.answer, req.formID(), errorCode)
                    .set(desk.file, errorCode == "0000" ? desk.table->fileCode : ""));
}

} // namespace korzgw
