/*
 * Keeps the day's credit quotas: each trader's on his GatewayUser (as decimal strings), and each
 * firm's grant to a counterparty in dealers_. load() fills them from the kept database or from CSV
 * tables; refusal() checks a deal against the traders' remaining quotas and both firms' grants;
 * declare() verdicts an uploaded change file line by line, keeps the accepted changes through
 * KeptTables in one change, then applies them in memory and leaves a result file for the declaring
 * user. install() puts the dealer file and the result files into the catalog and the upload codes
 * into the notices. keeps_ decides whether quotas are enforced at all: until a table was read or a
 * declaration kept, refusal() lets every deal pass.
 */
#include "exchange/QuotaBook.h"

#include "stores/CsvTable.h"
#include "stores/GatewayIo.h"
#include "stores/GatewayText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <sys/stat.h>

namespace korzgw
{

namespace
{

// By index: [0] the quota file, [1] a declaration's result file, [2] the upload code; "022" is the
// file FileFlows serves as FileCode::Quotas.
const char *const kTraderFiles[] = {"022", "021", "020"};
const char *const kDealerFiles[] = {"025", "024", "023"};
const size_t kAmountWidth = 12;
// The leading fields of a change file's line: firm, trader number, ID and
// name (traders), the counterparty firm (dealers).
const size_t kTraderKey = 27, kDealerKey = 4;
// The rights that may declare: bit 31 company manager, bit 18 risk control.
const unsigned long long kManagerBit = 1ULL << 31, kRiskBit = 1ULL << 18;

// An overdrawn remainder is written as zero: amount(-5) gives twelve zeros.
std::string amount(long long units)
{
    return zeroPadded(units < 0 ? 0 : units, int(kAmountWidth));
}

// Accepts one to twelve digits only, no sign or blanks, so the value always fits; on failure units
// is left as it was.
bool amountOf(const std::string &text, long long &units)
{
    if (text.empty() || text.size() > kAmountWidth || !allDigits(text))
        return false;
    units = std::atoll(text.c_str());
    return true;
}

CsvForm keptForm(CsvForm form)
{
    form.escaped = true;
    return form;
}

// The kept tables: a firm's quotas granted to a counterparty
// ("dealerquotas.csv"), a trader's ("quotas.csv"), each quota as an amount.
const CsvForm &quotaForm(const std::string &table)
{
    // Built once on the first call; any name but "quotas.csv" gets the dealer form.
    static const CsvForm dealers =
                             keptForm(quotaFileForm({keyColumn("firm"), keyColumn("dealer")})),
                         traders = keptForm(quotaFileForm({keyColumn("user")}));
    return table == "quotas.csv" ? traders : dealers;
}

// Lines are kept untrimmed so the fixed column offsets of a change file still hold; only a
// trailing CR is dropped and blank lines skipped.
std::vector<std::string> linesOf(const std::string &bytes)
{
    std::vector<std::string> out;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!trimBlanks(line).empty())
            out.push_back(line);
    }
    return out;
}

} // namespace

QuotaBook::QuotaBook(ExchangeLogic &logic, const DealFile &deals, KeptTables *kept, Log log)
    : logic_(logic), deals_(deals), kept_(kept), log_(std::move(log))
{
}

// Every row is checked into a local map before dealers_ is swapped, so one bad row leaves dealers_
// and keeps_ as they were; a later row of the same pair overwrites an earlier one. Reading a
// table, even one without rows, turns enforcement on.
bool QuotaBook::readDealers(const CsvTable &t, std::string &error)
{
    std::map<std::pair<std::string, std::string>, Quotas> dealers;
    for (size_t r = 0; r < t.rowCount(); ++r) {
        const std::string firm = t.cell(r, "firm"), dealer = t.cell(r, "dealer");
        if (!logic_.data().findFirm(firm) || !logic_.data().findFirm(dealer) || firm == dealer)
            return t.refuse(r, "no firm " + firm + " or counterparty " + dealer, error);
        Quotas q{};
        for (size_t i = 0; i < kQuotas; ++i)
            if (!amountOf(t.cell(r, kQuotaColumns[i]), q[i]))
                return t.refuse(
                    r, std::string(kQuotaColumns[i]) + " is no amount of at most twelve digits",
                    error);
        dealers[{firm, dealer}] = q;
    }
    dealers_.swap(dealers);
    keeps_ = true;
    return true;
}

// Two passes: every row is checked first (a known user, one row each, every quota an amount), and
// only then are all users' quotas replaced; amounts are stored without leading zeros,
// "000000000050" as "50".
bool QuotaBook::readTraders(const CsvTable &t, const Owner &owner, std::string &error)
{
    std::vector<std::pair<GatewayUser *, std::vector<std::string>>> rows;
    for (size_t r = 0; r < t.rowCount(); ++r) {
        GatewayUser *u = owner(t.cell(r, "user"));
        if (!u) {
            // An ID of any length said as far as a user's may be.
            const std::string id = t.cell(r, "user");
            // An ID longer than 40 characters is cut to 40 plus "...".
            return t.refuse(r, "no user " + (id.size() > 40 ? id.substr(0, 40) + "..." : id),
                            error);
        }
        for (const auto &row : rows)
            if (row.first == u)
                return t.refuse(r, "a second row of " + u->id, error);
        std::vector<std::string> q;
        for (const char *c : kQuotaColumns) {
            long long units = 0;
            if (!amountOf(t.cell(r, c), units))
                return t.refuse(r, std::string(c) + " is no amount of at most twelve digits",
                                error);
            q.push_back(std::to_string(units));
        }
        rows.emplace_back(u, q);
    }
    // The kept table holds every user's quotas: one it does not list has
    // none (a user added again under a sample user's ID too).
    for (GatewayUser &u : logic_.mutableData().mutableUsers())
        u.quotas.clear();
    for (auto &row : rows)
        row.first->quotas = row.second;
    return true;
}

// A database source gives the dealer quotas and the keeping flag and returns; trader quotas are
// not read here then. Otherwise dealers come from the kept or sample table, traders only from a
// kept one. A trader failure returns false after dealers_ was already replaced.
bool QuotaBook::load(const std::string &sampleDealerFile, const KeptSource &source,
                     const Owner &owner, std::string &error)
{
    if (source.database) {
        dealers_ = source.database->dealerQuotas;
        keeps_ = source.database->quotasKept;
        return true;
    }
    CsvTable dealers, traders;
    if (!dealers.loadKeptOrSample(source.olderTable("dealerquotas.csv"), sampleDealerFile,
                                  quotaForm("dealerquotas.csv"), error) ||
        (!dealers.from().empty() && !readDealers(dealers, error)))
        return false;
    return traders.loadKeptOrSample(source.olderTable("quotas.csv"), std::string(),
                                    quotaForm("quotas.csv"), error) &&
           (traders.from().empty() || readTraders(traders, owner, error));
}

void QuotaBook::keptState(KeptState &state) const
{
    state.dealerQuotas.clear();
    for (const auto &d : dealers_)
        for (size_t i = 0; i < kQuotas; ++i)
            state.dealerQuotas[d.first][i] = d.second[i];
    state.quotasKept = keeps_;
}

// A pair with no grant reads as all zeros.
QuotaBook::Quotas QuotaBook::dealerQuotas(const std::string &firm, const std::string &dealer) const
{
    auto q = dealers_.find({firm, dealer});
    return q == dealers_.end() ? Quotas{} : q->second;
}

QuotaBook::Quotas QuotaBook::dealerUse(const std::string &firm, const std::string &dealer) const
{
    Quotas used{};
    for (size_t i = 0; i < kQuotas; ++i)
        used[i] = deals_.usedBetween(firm, dealer, i);
    return used;
}

// left is granted less used; a missing or unparsable grant and a missing use count as 0, so left
// may be negative: granted "500", used 120 gives 380. False only for an unknown user.
bool QuotaBook::traderLeft(const std::string &user, size_t quota, long long &left) const
{
    const GatewayUser *u = logic_.data().findUser(user);
    if (!u)
        return false;
    long long granted = 0;
    if (quota < u->quotas.size())
        amountOf(u->quotas[quota], granted);
    left = granted - (quota < u->quotaUsed.size() ? u->quotaUsed[quota] : 0);
    return true;
}

// Empty when quotas are not enforced or the deal uses none of them; otherwise the why text and a
// QuotaError code. The notional is rounded to quota units the way the deal will use it.
std::string QuotaBook::refusal(const DealDesk &desk, const Deal &deal, const std::string &asker,
                               std::string &why) const
{
    const size_t quota = desk.quotaOf(deal);
    if (!keeps_ || quota >= kQuotas)
        return std::string();
    // The amount as the deal will use it.
    const long long units = std::llround(desk.notional(deal) * DealFile::kQuotaUnitsPerYi);
    const std::string amount =
        std::to_string(units) + " (10 000 yuan) of the " + kQuotaColumns[quota] + " quota";
    // The asker's own quota first: that refusal is his to mend.
    for (bool own : {true, false})
        for (const DealParty *p : {&deal.buyer, &deal.seller}) {
            long long left = 0;
            if (p->user.empty() || (p->user == asker) != own || !traderLeft(p->user, quota, left) ||
                units <= left)
                continue;
            why = amount + " is beyond the " + std::to_string(left < 0 ? 0 : left) + " left to " +
                  p->user;
            return own ? QuotaError::Beyond : QuotaError::BeyondCounterparty;
        }
    // Deals inside one firm need no grant between firms.
    const std::string &b = deal.buyer.firm, &s = deal.seller.firm;
    if (b == s)
        return std::string();
    // Both directions must hold: the buyer's firm granting the seller's and the seller's granting
    // the buyer's.
    for (const auto &grant : {std::make_pair(b, s), std::make_pair(s, b)}) {
        const long long left = dealerQuotas(grant.first, grant.second)[quota] -
                               deals_.usedBetween(grant.first, grant.second, quota);
        if (units <= left)
            continue;
        why = amount + " is beyond the " + std::to_string(left < 0 ? 0 : left) + " that " +
              grant.first + " grants " + grant.second;
        return QuotaError::BeyondCounterparty;
    }
    return std::string();
}

// One line per other firm: its code, then for each quota the grant and what is left of it, then
// the accepted verdict, CRLF.
std::string QuotaBook::dealerFile(const std::string &firm) const
{
    // Every other firm, with no quota granted yet: zeros.
    std::string t;
    for (const GatewayFirm &f : logic_.data().firms()) {
        if (f.code == firm)
            continue;
        const Quotas quotas = dealerQuotas(firm, f.code);
        const Quotas used = dealerUse(firm, f.code);
        std::string line = f.code;
        for (size_t i = 0; i < kQuotas; ++i)
            line += amount(quotas[i]) + amount(quotas[i] - used[i]);
        t += line + " " + QuotaVerdict::Accepted + "\r\n";
    }
    return t;
}

// Empty when no declaration left a result of this kind for the user.
std::string QuotaBook::resultFile(const std::string &user, bool dealers) const
{
    const auto &results = dealers ? dealerResults_ : traderResults_;
    auto r = results.find(user);
    return r == results.end() ? std::string() : r->second;
}

void QuotaBook::forgetResults(const std::string &user)
{
    traderResults_.erase(user);
    dealerResults_.erase(user);
}

bool QuotaBook::mayDeclare(const GatewayUser &user) const
{
    // Decimal bits, as in the user type; an unparsable type has no rights.
    const unsigned long long rights = std::strtoull(user.userType.c_str(), nullptr, 10);
    return (rights & (kManagerBit | kRiskBit)) != 0;
}

UploadVerdict QuotaBook::declareTraders(const GatewayUser &user, const std::string &bytes)
{
    return declare(user, bytes, false);
}

UploadVerdict QuotaBook::declareDealers(const GatewayUser &user, const std::string &bytes)
{
    return declare(user, bytes, true);
}

UploadVerdict QuotaBook::declare(const GatewayUser &user, const std::string &bytes, bool dealers)
{
    UploadVerdict v;
    const char *what = dealers ? "dealer" : "trader";
    const size_t keyWidth = dealers ? kDealerKey : kTraderKey;
    // The result file of this declaration, whatever becomes of it.
    auto leaveResult = [&](const std::vector<Line> &lines, const char *whole) {
        std::string result;
        for (const Line &l : lines) {
            std::string line = l.key;
            for (size_t i = 0; i < kQuotas; ++i)
                line += amount(l.quotas[i]) + amount(l.quotas[i] - l.used[i]);
            const bool taken = l.verdict == std::string(QuotaVerdict::Accepted);
            result += line + " " + (whole && taken ? whole : l.verdict) + "\r\n";
        }
        (dealers ? dealerResults_ : traderResults_)[user.id] = result;
    };
    // Without the right nothing changes: each line is echoed with the amounts it had (unparsable
    // ones zero, use zero) under the NoRight verdict.
    if (!mayDeclare(user)) {
        v.errorCode = QuotaError::NoRight;
        std::vector<Line> lines;
        for (const std::string &text : linesOf(bytes)) {
            Line l;
            l.key = text.substr(0, keyWidth);
            l.key.resize(keyWidth, ' ');
            for (size_t i = 0; i < kQuotas; ++i) {
                const size_t at = keyWidth + i * kAmountWidth;
                amountOf(at < text.size() ? text.substr(at, kAmountWidth) : "", l.quotas[i]);
            }
            l.verdict = QuotaVerdict::Accepted;
            lines.push_back(l);
        }
        leaveResult(lines, QuotaVerdict::NoRight);
        if (log_)
            log_(std::string(what) + " quotas of " + user.firm + " refused: " + user.id +
                 " may not declare");
        return v;
    }
    // The declaration works on copies, so a rejected or unkept one leaves the book untouched;
    // newTraders gathers accepted traders by ID.
    auto newDealers = dealers_;
    std::map<std::string, Quotas> newTraders;
    std::vector<Line> lines;
    for (const std::string &text : linesOf(bytes)) {
        Line l;
        l.key = text.substr(0, keyWidth);
        l.key.resize(keyWidth, ' ');
        // Whose quotas: a trader of the user's firm, or a counterparty firm.
        const GatewayUser *trader = nullptr;
        Quotas current{};
        bool known = false;
        if (dealers) {
            // A counterparty must be another known firm; current comes from newDealers so a second
            // line for the same firm builds on the first accepted one.
            known = l.key != user.firm && logic_.data().findFirm(l.key) != nullptr;
            if (known) {
                current = newDealers.count({user.firm, l.key}) ? newDealers[{user.firm, l.key}]
                                                               : Quotas{};
                l.used = dealerUse(user.firm, l.key);
            }
        } else {
            // The key's first four characters must be the declaring user's firm, the next five a
            // trader number in it; the last matching user wins.
            const std::string firm = l.key.substr(0, 4), number = l.key.substr(4, 5);
            for (const GatewayUser &u : logic_.data().users())
                if (firm == user.firm && u.firm == user.firm && u.userNumber == number)
                    trader = &u;
            known = trader != nullptr;
            if (known) {
                for (size_t i = 0; i < kQuotas; ++i) {
                    long long q = 0;
                    if (i < trader->quotas.size() && amountOf(trader->quotas[i], q))
                        current[i] = q;
                    l.used[i] = i < trader->quotaUsed.size() ? trader->quotaUsed[i] : 0;
                }
                // A trader already accepted earlier in this upload starts from that line's quotas.
                if (newTraders.count(trader->id))
                    current = newTraders[trader->id];
            }
        }
        // The quotas as uploaded; one that is not twelve digits stays as it was.
        bool digits = text.size() == keyWidth + kQuotas * kAmountWidth;
        for (size_t i = 0; i < kQuotas; ++i) {
            const size_t at = keyWidth + i * kAmountWidth;
            const std::string field = at < text.size() ? text.substr(at, kAmountWidth) : "";
            long long q = 0;
            if (field.size() == kAmountWidth && amountOf(field, q)) {
                l.quotas[i] = q;
            } else {
                l.quotas[i] = current[i];
                digits = false;
            }
        }
        bool below = false;
        for (size_t i = 0; i < kQuotas; ++i)
            below = below || l.quotas[i] < l.used[i];
        // Checked in order: unknown owner, bad digits, a quota below its use; only an accepted
        // line goes into the new quotas.
        l.verdict = !known    ? QuotaVerdict::Unknown
                    : !digits ? QuotaVerdict::NotDigits
                    : below   ? QuotaVerdict::BelowUse
                              : QuotaVerdict::Accepted;
        if (l.verdict != std::string(QuotaVerdict::Accepted))
            ++v.rejectedLines;
        else if (dealers)
            newDealers[{user.firm, l.key}] = l.quotas;
        else
            newTraders[trader->id] = l.quotas;
        lines.push_back(l);
    }

    // Only what was taken changes: one transaction of it, the market's
    // keeping quotas from the first on.
    std::map<std::pair<std::string, std::string>, Quotas> changedDealers;
    // Only accepted dealer lines change; newTraders holds only accepted traders.
    for (const Line &l : lines)
        if (dealers && l.verdict == std::string(QuotaVerdict::Accepted))
            changedDealers[{user.firm, l.key}] = newDealers[{user.firm, l.key}];
    std::vector<GatewayUser> changedTraders;
    for (const auto &t : newTraders) {
        GatewayUser u = *logic_.data().findUser(t.first);
        u.quotas.clear();
        for (long long q : t.second)
            u.quotas.push_back(std::to_string(q));
        changedTraders.push_back(u);
    }
    std::string error;
    const bool changes = !changedDealers.empty() || !changedTraders.empty();
    // All changes go in one kept change, the first also marking quotas as kept; with no kept
    // tables they change in memory only. On failure nothing is applied, no line counts as rejected
    // and each accepted line reads NotKept.
    if (changes && kept_ &&
        !kept_->change(
            [&] {
                for (const auto &d : changedDealers) {
                    KeptQuotas q{};
                    for (size_t i = 0; i < kQuotas; ++i)
                        q[i] = d.second[i];
                    kept_->putDealerQuotas(d.first.first, d.first.second, q);
                }
                for (const GatewayUser &u : changedTraders)
                    kept_->putTraderQuotas(u);
                if (!keeps_)
                    kept_->putQuotasKept();
            },
            error)) {
        v.errorCode = QuotaError::NotKept;
        v.rejectedLines = 0;
        leaveResult(lines, QuotaVerdict::NotKept);
        if (log_)
            log_(std::string(what) + " quotas of " + user.firm + " not kept: " + error);
        return v;
    }
    // Applied in memory only after keeping succeeded, which turns enforcement on.
    if (changes) {
        keeps_ = true;
        dealers_.swap(newDealers);
        for (const GatewayUser &t : changedTraders)
            logic_.mutableData().findUser(t.id)->quotas = t.quotas;
    }

    // The result file: every line in the full layout with its verdict.
    leaveResult(lines, nullptr);
    if (log_)
        log_(std::string(what) + " quotas of " + user.firm + " declared by " + user.id + ": " +
             std::to_string(lines.size() - size_t(v.rejectedLines)) + " lines taken, " +
             std::to_string(v.rejectedLines) + " rejected");
    return v;
}

void QuotaBook::install(FileCatalog &catalog, UploadNotices &notices)
{
    const GatewayData &data = logic_.data();
    // The dealer file of the user's firm; an unknown ID gets none.
    catalog.putUserFile(kDealerFiles[0], [this, &data](const std::string &id, std::string &bytes) {
        const GatewayUser *u = data.findUser(id);
        if (u)
            bytes = dealerFile(u->firm);
        return u != nullptr;
    });
    for (bool dealers : {false, true}) {
        const char *code = dealers ? kDealerFiles[1] : kTraderFiles[1];
        // Served for any user, empty when he has no result.
        catalog.putUserFile(code, [this, dealers](const std::string &id, std::string &bytes) {
            bytes = resultFile(id, dealers);
            return true;
        });
        // A result without lines is still this declaration's.
        catalog.allowEmpty(code);
        // The upload code runs declare(); the second callback leaves the user an empty result of
        // that kind.
        notices.addCode(
            dealers ? kDealerFiles[2] : kTraderFiles[2],
            [this, dealers](const GatewayUser &user, const std::string &b) {
                return declare(user, b, dealers);
            },
            [this, dealers](const std::string &user, const UploadVerdict &) {
                (dealers ? dealerResults_ : traderResults_)[user] = std::string();
            });
    }
}

} // namespace korzgw
