// The IRS deals of the day: each party's IRS deal line, the quota of the
// tenor's band and the IRS own-deal broadcast (0542).
#include "exchange/markets/DealFile.h"

#include "exchange/markets/QuoteDesk.h"
#include "stores/DayStore.h"
#include "stores/GatewayText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korzgw
{

namespace irsdeals
{

// The quotas of the IRS tenors: 1 to 5 years one each, then the longer ones.
const size_t kFirstBand = 3;
// Together with kFirstBand, this maps tenors to quota indexes: 1 year or less goes to 3, 5 years
// to 7, and anything longer to 8.
const int kBandedYears = 5;

// The same field order that irsPartyOf reads and that the day line stores for each party.
std::vector<std::string> irsPartyFields(const DealParty &p)
{
    return {p.user, p.firm, p.ticket, p.shownFirm, p.shownTicket};
}

// Reads five fields starting at `at`. readIrsDay splits exactly 20 fields, so the buyer at 10 and
// the seller at 15 both fit.
DealParty irsPartyOf(const std::vector<std::string> &f, size_t at)
{
    return DealParty{f[at], f[at + 1], f[at + 2], f[at + 3], f[at + 4]};
}

// True only for one to `most` decimal digits, e.g. "1234567" passes with most 7 but not with most
// 6.
bool irsDigits(const std::string &s, size_t most)
{
    return !s.empty() && s.size() <= most && allDigits(s);
}

} // namespace irsdeals

size_t DealFile::irsQuotaBand(const std::string &tenor)
{
    // An inquiry's tenor of years and months counts its whole years.
    const int years = std::atoi(tenor.substr(0, 2).c_str());
    if (years > irsdeals::kBandedYears)
        return irsdeals::kFirstBand + irsdeals::kBandedYears;
    return irsdeals::kFirstBand + size_t(years < 1 ? 0 : years - 1);
}

double DealFile::irsNotional(const IrsDeal &deal)
{
    // An inquiry's deal (no set) uses its amount. Otherwise units times the set read as an
    // integer, e.g. 3 units of set "05" give 15.
    if (deal.set.empty())
        return deal.amount;
    return double(deal.units) * std::atoi(deal.set.c_str());
}

std::string DealFile::irsMaturity(const std::string &date, const std::string &tenor)
{
    // A date that is not eight digits is returned unchanged.
    if (date.size() != 8 || !allDigits(date))
        return date;
    const int years = std::atoi(tenor.substr(0, 2).c_str());
    const int months = tenor.size() > 2 ? std::atoi(tenor.substr(2, 2).c_str()) : 0;
    // at counts months from January of the date's year, e.g. date 20240131 with tenor "0001" gives
    // at = 0 + 0 + 1 = 1, which is February 2024.
    const int at = (std::atoi(date.substr(4, 2).c_str()) - 1) + years * 12 + months;
    const int year = std::atoi(date.substr(0, 4).c_str()) + at / 12, month = at % 12 + 1;
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return zeroPadded(year % 10000, 4) + zeroPadded(month, 2) +
           zeroPadded(std::min(std::atoi(date.substr(6, 2).c_str()), last), 2);
}

std::string DealFile::irsLine(const IrsDeal &d, bool buyerSide, int dealNumber) const
{
    const DealParty &me = buyerSide ? d.buyer : d.seller;
    const DealParty &other = buyerSide ? d.seller : d.buyer;
    const GatewayUser *u = me.user.empty() ? nullptr : logic_.data().findUser(me.user);
    char notional[16];
    // Always seven characters wide with two decimals, e.g. 2.5 becomes "   2.50"; larger amounts
    // make the line longer.
    std::snprintf(notional, sizeof notional, "%7.2f", irsNotional(d));
    const auto name = indexNames_.find(d.index);
    // Fixed-width fields with blank gaps. A two-character tenor gets "00" months, and the rate
    // index code stands in for a name it lacks.
    return fitBig5(me.firm, 4) + fitBig5(me.ticket, 5) + fitBig5(u ? u->userName : "", 10) +
           std::string(8, ' ') + fitBig5(d.time, 6) + "  " +
           fitBig5(d.tenor.size() > 2 ? d.tenor : d.tenor + "00", 4) +
           fitBig5(irsMaturity(d.date, d.tenor), 8) + (buyerSide ? "B" : "S") + "   " +
           quoteRateText(d.rate) + notional + " " +
           fitBig5(other.shownFirm.empty() ? other.firm : other.shownFirm, 4) +
           std::string(10, ' ') +
           fitBig5(other.shownTicket.empty() ? other.ticket : other.shownTicket, 5) +
           zeroPadded(dealNumber, 6) +
           fitBig5(name == indexNames_.end() ? d.index : name->second, 15);
}

int DealFile::irsDealMade(const IrsDeal &d, bool sellerFirst, std::vector<Envelope> &out)
{
    long long number = 0;
    // Every way of dealing asks hasNumberLeft() before it deals.
    if (!dealNumbers_.next(number))
        return 0;
    const int dealNumber = static_cast<int>(number);
    irsMade_.push_back(IrsDayDeal{d, dealNumber, sellerFirst});
    logic_.dayStore().put(kIrsSection, std::to_string(irsMade_.size()),
                          {irsDayLine(irsMade_.back())});
    for (int i = 0; i < 2; ++i) {
        // Without sellerFirst the buyer's line is kept first; with it, the seller's.
        const bool buyerSide = (i == 0) != sellerFirst;
        const DealParty &party = buyerSide ? d.buyer : d.seller;
        const std::string line = irsLine(d, buyerSide, dealNumber);
        keepIrs(party, line);
        // A party without a user keeps his line but uses no quota and gets no push.
        if (party.user.empty())
            continue;
        lowerQuota(party.user, irsQuotaBand(d.tenor),
                   std::llround(irsNotional(d) * kQuotaUnitsPerYi));
        // The pushed record's body is the same line that was kept.
        logic_.push(party.user, logic_.record(f_.irsOwnDeal, "00000000", "0000").setBody(line),
                    out);
    }
    return dealNumber;
}

void DealFile::keepIrs(const DealParty &party, const std::string &line)
{
    // The number is that of the ID's holder now, or empty without a user.
    const GatewayUser *u = party.user.empty() ? nullptr : logic_.data().findUser(party.user);
    irs_.push_back({party.firm, u ? u->userNumber : std::string(), line});
}

// One line per deal: number, seller first (1/0), index, tenor, set (empty
// for an inquiry's deal), rate, units, date, time, an inquiry's amount in
// hundredths of 億, then the buyer and the seller (user, firm, ticket,
// shown firm, shown ticket).
std::string DealFile::irsDayLine(const IrsDayDeal &m)
{
    const IrsDeal &d = m.deal;
    // The amount is stored as whole hundredths, e.g. 2.5 becomes "250"; rate and units are written
    // in decimal.
    std::vector<std::string> f{std::to_string(m.number),
                               m.sellerFirst ? "1" : "0",
                               d.index,
                               d.tenor,
                               d.set,
                               std::to_string(d.rate),
                               std::to_string(d.units),
                               d.date,
                               d.time,
                               std::to_string(std::llround(d.amount * DealFile::kHundredthsPerYi))};
    for (const DealParty *p : {&d.buyer, &d.seller})
        for (const std::string &v : irsdeals::irsPartyFields(*p))
            f.push_back(v);
    return DayStore::fields(f);
}

bool DealFile::readIrsDay(const std::vector<std::string> &lines, std::function<void()> &take,
                          std::string &error)
{
    using irsdeals::irsDigits;
    std::vector<IrsDayDeal> kept;
    std::vector<std::string> f;
    for (const std::string &line : lines) {
        // Exactly 20 fields. Each is checked for length and digits before any is used, and the
        // first bad line fails the whole section.
        if (!DayStore::split(line, 20, f) || !irsDigits(f[0], 6) || (f[1] != "0" && f[1] != "1") ||
            f[2].size() != 2 || (f[3].size() != 2 && f[3].size() != 4) || !allDigits(f[3]) ||
            (!f[4].empty() && (f[4].size() != 2 || !allDigits(f[4]))) || !irsDigits(f[5], 7) ||
            !irsDigits(f[6], 3) || f[7].size() != 8 || !allDigits(f[7]) || f[8].size() != 6 ||
            !allDigits(f[8]) || !irsDigits(f[9], 9)) {
            error = "not an IRS deal: [" + line + "]";
            return false;
        }
        IrsDayDeal m;
        m.number = std::atoi(f[0].c_str());
        m.sellerFirst = f[1] == "1";
        m.deal.index = f[2];
        m.deal.tenor = f[3];
        m.deal.set = f[4];
        m.deal.rate = std::atoll(f[5].c_str());
        m.deal.units = std::atoi(f[6].c_str());
        m.deal.date = f[7];
        m.deal.time = f[8];
        // Read back from hundredths, e.g. "250" becomes 2.5.
        m.deal.amount = double(std::atoll(f[9].c_str())) / DealFile::kHundredthsPerYi;
        m.deal.buyer = irsdeals::irsPartyOf(f, 10);
        m.deal.seller = irsdeals::irsPartyOf(f, 15);
        kept.push_back(m);
        // Each number is also appended to readNumbers_ while reading, before take is ever called.
        readNumbers_.push_back(m.number);
    }
    // Deferred: the IRS deals are replaced and the derived state recounted only when take runs,
    // then the numbers continue after every deal read.
    take = [this, kept] {
        irsMade_ = kept;
        recount();
        for (const IrsDayDeal &m : irsMade_)
            dealNumbers_.continueAfter(m.number);
    };
    return true;
}

} // namespace korzgw
