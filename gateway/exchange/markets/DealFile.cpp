#include "exchange/markets/DealFile.h"

#include "exchange/markets/FraDesk.h"
#include "stores/CsvTable.h"
#include "stores/GatewayText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace korzgw
{

constexpr const char *DealFile::kFraSection;
constexpr const char *DealFile::kIrsSection;

namespace
{

// The rights that see the deals of the firm's other traders: company
// manager (bit 31), risk control (18), deal reports (17), back office (16).
const unsigned long long kSeesFirmDeals = (1ULL << 31) | (1ULL << 18) | (1ULL << 17) | (1ULL << 16);

bool digitsOf(const std::string &s, size_t most)
{
    return !s.empty() && s.size() <= most && allDigits(s);
}

std::vector<std::string> partyFields(const DealParty &p)
{
    return {p.user, p.firm, p.ticket, p.shownFirm, p.shownTicket};
}

DealParty partyOf(const std::vector<std::string> &f, size_t at)
{
    return DealParty{f[at], f[at + 1], f[at + 2], f[at + 3], f[at + 4]};
}

std::string trimLine(const std::string &s)
{
    const size_t b = s.find_first_not_of(" \r");
    if (b == std::string::npos)
        return std::string();
    return s.substr(b, s.find_last_not_of(" \r") - b + 1);
}

} // namespace

DealFile::Fields::Fields(RecordFields &f)
{
    query = f.shape("0520");
    firm = f.spot("0520", "UserFirm");
    trader = f.spot("0520", "UserNumber");
    answer = f.shape("0521");
    file = f.spot("0521", "FileCode");
    ownDeal = f.shape("0522");
    irsOwnDeal = f.shape("0542");
}

DealFile::DealFile(ExchangeLogic &logic) : logic_(logic), f_(logic.fields())
{
    RecordFields &f = logic.fields();
    fraDesk_ = Desk{f_.query, f_.firm, f_.trader, f_.answer, f_.file, fraFileCode(), {}};
    irsDesk_ = Desk{f.shape("0540"),
                    f.spot("0540", "UserFirm"),
                    f.spot("0540", "UserNumber"),
                    f.shape("0541"),
                    f.spot("0541", "FileCode"),
                    irsFileCode(),
                    {}};
}

bool DealFile::load(const std::string &folder, std::string &error)
{
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    std::ifstream names(dir + "base/korzfrate", std::ios::binary);
    std::string line;
    while (std::getline(names, line)) {
        line = trimLine(line);
        if (line.size() > 2)
            indexNames_[line.substr(0, 2)] = line.substr(2);
    }

    CsvTable t;
    if (!t.loadFile(dir + "deals.csv", error))
        return false;
    for (size_t r = 0; r < t.rowCount(); ++r) {
        if (t.cell(r, "product") == "IRS" && !loadIrsSample(t, r, error)) {
            error = dir + "deals.csv row " + std::to_string(r + 1) + ": " + error;
            return false;
        }
        if (t.cell(r, "product") != "FRA")
            continue;
        FraDeal d;
        const std::string instrument = t.cell(r, "instrument");
        const std::string qty = t.cell(r, "qty");
        if (instrument.size() != 6 || !allDigits(instrument) || !allDigits(qty) ||
            !parseFraRate(t.cell(r, "rate"), d.rate) || t.cell(r, "time").size() != 6) {
            error = dir + "deals.csv row " + std::to_string(r + 1) +
                    ": an FRA deal needs an instrument of rate index and contract (6 digits), "
                    "a rate, a quantity and a time";
            return false;
        }
        d.index = instrument.substr(0, 2);
        d.contract = instrument.substr(2);
        d.quantity = std::atoi(qty.c_str());
        d.time = t.cell(r, "time");
        const std::string ticket = t.cell(r, "ticket");
        d.buyer = {t.cell(r, "buyerUser"), t.cell(r, "buyer"), ticket, t.cell(r, "buyer")};
        d.seller = {t.cell(r, "sellerUser"), t.cell(r, "seller"),
                    ticket.empty() ? ticket : "Q" + ticket.substr(1), t.cell(r, "seller")};
        // Nobody is logged in yet: nothing goes out.
        std::vector<Envelope> none;
        fraDealMade(d, false, none);
    }
    return true;
}

void DealFile::install(FileCatalog &catalog)
{
    keepDay();
    logic_.setHandler(fraDesk_.query.funCode,
                      [this](ExchangeLogic &, const Request &req, std::vector<Envelope> &out) {
                          answerQuery(fraDesk_, fra_, req, out);
                      });
    logic_.setHandler(irsDesk_.query.funCode,
                      [this](ExchangeLogic &, const Request &req, std::vector<Envelope> &out) {
                          answerQuery(irsDesk_, irs_, req, out);
                      });
    for (Desk *desk : {&fraDesk_, &irsDesk_})
        catalog.putUserFile(desk->fileCode, [desk](const std::string &user, std::string &bytes) {
            const auto it = desk->lastFile.find(user);
            if (it == desk->lastFile.end())
                return false;
            bytes = it->second;
            return true;
        });
}

std::string DealFile::fraLine(const FraDeal &d, bool buyerSide, int dealNumber) const
{
    const DealParty &me = buyerSide ? d.buyer : d.seller;
    const DealParty &other = buyerSide ? d.seller : d.buyer;
    const GatewayUser *u = me.user.empty() ? nullptr : logic_.data().findUser(me.user);
    char notional[16];
    std::snprintf(notional, sizeof notional, "%7.2f", d.quantity);
    const auto name = indexNames_.find(d.index);
    return fitBig5(me.firm, 4) + fitBig5(me.ticket, 5) + fitBig5(u ? u->userName : "", 10) +
           std::string(8, ' ') + fitBig5(d.time, 6) + "  " + fitBig5(d.contract, 4) +
           (buyerSide ? "B" : "S") + "   " + fraRateText(d.rate) + notional + " " +
           fitBig5(other.shownFirm.empty() ? other.firm : other.shownFirm, 4) +
           std::string(10, ' ') +
           fitBig5(other.shownTicket.empty() ? other.ticket : other.shownTicket, 5) +
           zeroPadded(dealNumber, 6) +
           fitBig5(name == indexNames_.end() ? d.index : name->second, 15);
}

int DealFile::fraDealMade(const FraDeal &d, bool sellerFirst, std::vector<Envelope> &out)
{
    long long number = 0;
    // Every way of dealing asks hasNumberLeft() before it deals.
    if (!dealNumbers_.next(number))
        return 0;
    const int dealNumber = static_cast<int>(number);
    made_.push_back(DayDeal{d, dealNumber, sellerFirst});
    logic_.dayStore().put(kFraSection, std::to_string(made_.size()), {fraDayLine(made_.back())});
    for (int i = 0; i < 2; ++i) {
        const bool buyerSide = (i == 0) != sellerFirst;
        const DealParty &party = buyerSide ? d.buyer : d.seller;
        const std::string line = fraLine(d, buyerSide, dealNumber);
        keep(party, line);
        if (party.user.empty())
            continue;
        // The exact amount: a deal of 2.5億 uses 25 000, not 30 000.
        lowerQuota(party.user, 0, std::llround(d.quantity * kQuotaUnitsPerYi));
        logic_.push(party.user, logic_.record(f_.ownDeal, "00000000", "0000").setBody(line), out);
    }
    return dealNumber;
}

bool DealFile::lastFraRate(const std::string &index, const std::string &contract,
                           long long &rate) const
{
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
        if (it->deal.index == index && it->deal.contract == contract) {
            rate = it->deal.rate;
            return true;
        }
    return false;
}

void DealFile::recount()
{
    fra_.clear();
    irs_.clear();
    for (GatewayUser &u : logic_.mutableData().mutableUsers()) {
        if (!u.quotaUsed.empty())
            u.quotaUsed[0] = 0;
        // The IRS bands.
        for (size_t i = irsQuotaBand("01"); i < u.quotaUsed.size(); ++i)
            u.quotaUsed[i] = 0;
    }
    for (const DayDeal &m : made_) {
        for (int i = 0; i < 2; ++i) {
            const bool buyerSide = (i == 0) != m.sellerFirst;
            const DealParty &party = buyerSide ? m.deal.buyer : m.deal.seller;
            keep(party, fraLine(m.deal, buyerSide, m.number));
            if (!party.user.empty())
                lowerQuota(party.user, 0, std::llround(m.deal.quantity * kQuotaUnitsPerYi));
        }
    }
    for (const IrsDayDeal &m : irsMade_) {
        for (int i = 0; i < 2; ++i) {
            const bool buyerSide = (i == 0) != m.sellerFirst;
            const DealParty &party = buyerSide ? m.deal.buyer : m.deal.seller;
            keepIrs(party, irsLine(m.deal, buyerSide, m.number));
            if (!party.user.empty())
                lowerQuota(party.user, irsQuotaBand(m.deal.tenor),
                           std::llround(irsNotional(m.deal) * kQuotaUnitsPerYi));
        }
    }
}

// One line per deal: number, seller first (1/0), index, contract, rate,
// quantity in hundredths, time, then the buyer and the seller (user, firm,
// ticket, shown firm, shown ticket).
std::string DealFile::fraDayLine(const DayDeal &m)
{
    const FraDeal &d = m.deal;
    std::vector<std::string> f{std::to_string(m.number),
                               m.sellerFirst ? "1" : "0",
                               d.index,
                               d.contract,
                               std::to_string(d.rate),
                               std::to_string(std::llround(d.quantity * kHundredthsPerYi)),
                               d.time};
    for (const DealParty *p : {&d.buyer, &d.seller})
        for (const std::string &v : partyFields(*p))
            f.push_back(v);
    return DayStore::fields(f);
}

void DealFile::keepDay()
{
    logic_.dayCounters().add(dealNumbers_);
    // Each deal an entry under its place in the day (1, 2 ...): deals are
    // only ever added, and two of one number are seen when read.
    DayStore &store = logic_.dayStore();
    store.addSection(
        kFraSection,
        [this](std::vector<DayStore::Entry> &entries) {
            for (size_t i = 0; i < made_.size(); ++i)
                entries.push_back({std::to_string(i + 1), {fraDayLine(made_[i])}});
        },
        [this](const std::vector<std::string> &lines, std::function<void()> &take,
               std::string &error) {
            std::vector<DayDeal> kept;
            std::vector<std::string> f;
            for (const std::string &line : lines) {
                if (!DayStore::split(line, 17, f) || !digitsOf(f[0], 6) ||
                    (f[1] != "0" && f[1] != "1") || f[2].size() != 2 || f[3].size() != 4 ||
                    !allDigits(f[3]) || !digitsOf(f[4], 7) || !digitsOf(f[5], 9) ||
                    f[6].size() != 6 || !allDigits(f[6])) {
                    error = "not an FRA deal: [" + line + "]";
                    return false;
                }
                DayDeal m;
                m.number = std::atoi(f[0].c_str());
                m.sellerFirst = f[1] == "1";
                m.deal.index = f[2];
                m.deal.contract = f[3];
                m.deal.rate = std::atoll(f[4].c_str());
                m.deal.quantity = double(std::atoll(f[5].c_str())) / kHundredthsPerYi;
                m.deal.time = f[6];
                m.deal.buyer = partyOf(f, 7);
                m.deal.seller = partyOf(f, 12);
                kept.push_back(m);
                readNumbers_.push_back(m.number);
            }
            take = [this, kept] {
                made_ = kept;
                recount();
                // The numbers go on after every deal kept, whatever the
                // counters say.
                for (const DayDeal &m : made_)
                    dealNumbers_.continueAfter(m.number);
            };
            return true;
        });
    store.addSection(
        kIrsSection,
        [this](std::vector<DayStore::Entry> &entries) {
            for (size_t i = 0; i < irsMade_.size(); ++i)
                entries.push_back({std::to_string(i + 1), {irsDayLine(irsMade_[i])}});
        },
        [this](const std::vector<std::string> &lines, std::function<void()> &take,
               std::string &error) { return readIrsDay(lines, take, error); });
    // One numbering for the FRA and IRS deals: a number kept twice would be
    // told twice.
    store.addCheck([this](std::string &error) {
        std::sort(readNumbers_.begin(), readNumbers_.end());
        const auto twice = std::adjacent_find(readNumbers_.begin(), readNumbers_.end());
        if (twice != readNumbers_.end())
            error = "the deal number " + zeroPadded(*twice, 6) + " is kept twice";
        readNumbers_.clear();
        return error.empty();
    });
}

void DealFile::keep(const DealParty &party, const std::string &line)
{
    const GatewayUser *u = party.user.empty() ? nullptr : logic_.data().findUser(party.user);
    fra_.push_back({party.firm, u ? u->userNumber : std::string(), line});
}

void DealFile::lowerQuota(const std::string &user, size_t index, long long units)
{
    GatewayUser *u = logic_.mutableData().findUser(user);
    if (!u)
        return;
    if (u->quotaUsed.size() <= index)
        u->quotaUsed.resize(index + 1, 0);
    u->quotaUsed[index] += units;
}

std::string DealFile::query(const std::string &user, const std::string &key,
                            std::string &errorCode) const
{
    return queryLines(fra_, fraDesk_, user, key, errorCode);
}

std::string DealFile::irsQuery(const std::string &user, const std::string &key,
                               std::string &errorCode) const
{
    return queryLines(irs_, irsDesk_, user, key, errorCode);
}

std::string DealFile::queryLines(const std::vector<Kept> &lines, const Desk &desk,
                                 const std::string &user, const std::string &key,
                                 std::string &errorCode) const
{
    const GatewayUser *u = logic_.data().findUser(user);
    const size_t firmWidth = desk.firm.width;
    if (!u || key.size() != firmWidth + desk.trader.width) {
        errorCode = "0003";
        return std::string();
    }
    // "?" throughout: his own firm, or all of its traders.
    const std::string asked = key.substr(0, firmWidth);
    const std::string firm = asked == std::string(firmWidth, '?') ? u->firm : asked;
    const std::string trader = key.substr(firmWidth);
    const unsigned long long rights = std::strtoull(u->userType.c_str(), nullptr, 10);
    const bool own = firm == u->firm && trader == u->userNumber;
    if (firm != u->firm || (!own && !(rights & kSeesFirmDeals))) {
        errorCode = "0002";
        return std::string();
    }
    std::string file;
    for (const Kept &k : lines)
        if (k.firm == firm && (trader == std::string(trader.size(), '?') || k.number == trader))
            file += k.line + "\r\n";
    errorCode = file.empty() ? "0001" : "0000";
    return file;
}

void DealFile::answerQuery(Desk &desk, const std::vector<Kept> &lines, const Request &req,
                           std::vector<Envelope> &out)
{
    std::string errorCode = "0003";
    std::string file;
    const std::string &r = req.record;
    if (r.size() == desk.query.length)
        file = queryLines(lines, desk, req.user, fieldAt(r, desk.firm) + fieldAt(r, desk.trader),
                          errorCode);
    if (errorCode == "0000")
        desk.lastFile[req.user] = file;
    logic_.send(out, req.terminal,
                logic_.record(desk.answer, req.formID(), errorCode)
                    .set(desk.file, errorCode == "0000" ? desk.fileCode : ""));
}

bool DealFile::loadIrsSample(const CsvTable &t, size_t r, std::string &error)
{
    // The instrument is rate index, tenor in years and quote set; the
    // quantity is the units of the set (3億 or 5億 each).
    const std::string instrument = t.cell(r, "instrument");
    const std::string qty = t.cell(r, "qty");
    IrsDeal d;
    const std::string set = instrument.size() == 6 ? instrument.substr(4) : std::string();
    if (instrument.size() != 6 || !allDigits(instrument) || (set != "03" && set != "05") ||
        !digitsOf(qty, 3) || !parseFraRate(t.cell(r, "rate"), d.rate) ||
        t.cell(r, "time").size() != 6 || !allDigits(t.cell(r, "time"))) {
        error = "an IRS deal needs an instrument of rate index, tenor and quote set (6 digits), "
                "a rate, a quantity and a time";
        return false;
    }
    d.index = instrument.substr(0, 2);
    d.tenor = instrument.substr(2, 2);
    d.set = set;
    d.units = std::atoi(qty.c_str());
    d.date = logic_.today();
    d.time = t.cell(r, "time");
    const std::string ticket = t.cell(r, "ticket");
    d.buyer = {t.cell(r, "buyerUser"), t.cell(r, "buyer"), ticket, t.cell(r, "buyer")};
    d.seller = {t.cell(r, "sellerUser"), t.cell(r, "seller"),
                ticket.empty() ? ticket : "Q" + ticket.substr(1), t.cell(r, "seller")};
    // Nobody is logged in yet: nothing goes out.
    std::vector<Envelope> none;
    irsDealMade(d, false, none);
    return true;
}

} // namespace korzgw
