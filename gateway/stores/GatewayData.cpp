/*
 * Fills GatewayData from a folder's CSV tables, gateway.ini and the base data files, then answers
 * lookups of users, firms and desk markets. load resets the object and reads firms before users,
 * so each user's firm can be checked, and users before quotas, so each quota row finds its user;
 * terminals, the optional gateway.ini and loadMarkets follow. Any failing file or row returns
 * false with the message in error, and the object keeps whatever was added before it. Users and
 * firms sit in vectors searched in order, so the first entry with a matching ID or code wins.
 */
#include "stores/GatewayData.h"

#include "stores/CsvTable.h"
#include "stores/GatewayIo.h"
#include "stores/GatewayText.h"
#include "stores/IniText.h"

#include <cmath>
#include <cstdlib>

namespace korzgw
{

// quotaFileForm appends these columns in this order and load copies the cells in the same order,
// so index i of GatewayUser::quotas is column i here.
const char *const kQuotaColumns[kQuotaCount] = {"fra",   "bf",    "bo",    "irs1y",  "irs2y",
                                                "irs3y", "irs4y", "irs5y", "irs5yup"};

namespace
{

// The lines of a base data file, without their line ends; false when the
// file cannot be read.
bool baseLines(const std::string &path, std::vector<std::string> &lines, std::string &error)
{
    // Splits on '\n' and drops one '\r' before it: "a\r\nb" gives {"a", "b"}, and "a\n\n" gives
    // {"a", ""}, because a final line end adds no empty line.
    std::string bytes;
    if (!readFileBytes(path, bytes, error))
        return false;
    lines.clear();
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return true;
}

std::string orDefault(const std::string &s, const char *fallback)
{
    return s.empty() ? std::string(fallback) : s;
}

const CsvForm kFirmsForm = {{keyColumn("firm", CsvCell::Digits),
                             {"name"},
                             {"brokerType", CsvCell::Digits, CsvCount::OneOrBlank, true},
                             {"businessEntity", CsvCell::Digits, CsvCount::OneOrBlank, true},
                             {"products", CsvCell::Text, CsvCount::One, true}},
                            false,
                            false,
                            true};
const CsvForm kUsersForm = {{keyColumn("user"),
                             {"password"},
                             {"firm"},
                             {"disabled", CsvCell::Flag, CsvCount::OneOrBlank},
                             {"loginKind"},
                             {"userType", CsvCell::Digits, CsvCount::OneOrBlank, true},
                             {"userName"},
                             {"userNumber", CsvCell::Digits, CsvCount::OneOrBlank}},
                            false,
                            false,
                            true};
const CsvForm kQuotasForm = quotaFileForm({keyColumn("user")});
const CsvForm kTerminalsForm = {{keyColumn("msgSenderID"), {"fileSenderID"}}, false, false, true};

} // namespace

// The key columns come first, then the nine quota columns: {user} gives a ten-column form.
CsvForm quotaFileForm(std::vector<CsvColumn> keys)
{
    for (const char *column : kQuotaColumns)
        keys.push_back({column, CsvCell::Digits});
    return CsvForm{keys};
}

bool GatewayData::load(const std::string &folder, std::string &error)
{
    *this = GatewayData();
    // "data" becomes "data/", "data/" stays as it is, and an empty folder stays empty, so the
    // files are read relative to the working directory.
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";

    CsvTable firms;
    if (!firms.load(dir + "firms.csv", kFirmsForm, error))
        return false;
    for (size_t r = 0; r < firms.rowCount(); ++r) {
        GatewayFirm f;
        f.code = firms.cell(r, "firm");
        if (!toBig5(firms.cell(r, "name"), f.name, error))
            return firms.refuse(r, error, error);
        // Blank cells take the defaults, and a name that is empty after conversion falls back to
        // the firm code.
        f.brokerType = orDefault(firms.cell(r, "brokerType"), "15");
        f.businessEntity = orDefault(firms.cell(r, "businessEntity"), "0");
        f.products = orDefault(firms.cell(r, "products"), "FRA IRS FOR OPT");
        if (f.name.empty())
            f.name = f.code;
        addFirm(f);
    }

    CsvTable users;
    if (!users.load(dir + "users.csv", kUsersForm, error))
        return false;
    for (size_t r = 0; r < users.rowCount(); ++r) {
        GatewayUser u;
        // The ID is kept trimmed, because findUser compares against userKey's form; an ID of
        // blanks only becomes empty and is refused below.
        u.id = userKey(users.cell(r, "user"));
        u.password = users.cell(r, "password");
        u.firm = users.cell(r, "firm");
        u.disabled = users.cell(r, "disabled") == "Y";
        std::string kind = users.cell(r, "loginKind");
        if (!kind.empty() && kind != "N" && kind != "F")
            return users.refuse(r, "the login kind is neither N nor F", error);
        // A blank loginKind means 'N'; any value other than N or F was refused above.
        u.loginKind = kind.empty() ? 'N' : kind[0];
        u.userType = orDefault(users.cell(r, "userType"), "0");
        u.userNumber = users.cell(r, "userNumber");
        if (!toBig5(users.cell(r, "userName"), u.userName, error))
            return users.refuse(r, error, error);
        if (u.id.empty())
            return users.refuse(r, "a user without ID", error);
        // This check needs firms.csv loaded first.
        if (!hasFirm(u.firm))
            return users.refuse(r, "no firm " + u.firm + " of firms.csv", error);
        addUser(u);
    }

    // Quotas are optional: a user without a row has none.
    CsvTable quotas;
    bool there = false;
    if (!quotas.loadIfThere(dir + "quotas.csv", kQuotasForm, there, error))
        return false;
    for (size_t r = 0; r < quotas.rowCount(); ++r) {
        GatewayUser *u = findUser(quotas.cell(r, "user"));
        if (!u)
            return quotas.refuse(r, "no user " + quotas.cell(r, "user") + " of users.csv", error);
        // Cleared first, so a user named on two rows keeps only the last row's quotas.
        u->quotas.clear();
        for (const char *column : kQuotaColumns)
            u->quotas.push_back(quotas.cell(r, column));
    }

    CsvTable terminals;
    if (!terminals.load(dir + "terminals.csv", kTerminalsForm, error))
        return false;
    for (size_t r = 0; r < terminals.rowCount(); ++r) {
        if (terminals.cell(r, "msgSenderID").empty() || terminals.cell(r, "fileSenderID").empty())
            return terminals.refuse(r, "a terminal without its two sender IDs", error);
        addTerminal({terminals.cell(r, "msgSenderID"), terminals.cell(r, "fileSenderID")});
    }

    std::string text;
    IniText ini;
    if (!readFileIfThere(dir + "gateway.ini", text, there, error))
        return false;
    if (there) {
        ini.parse(text);
        // Version is replaced only when it is given; otherwise the default "02100" set by the
        // reset stays.
        if (!ini.value("Login", "Version").empty())
            version_ = ini.value("Login", "Version");
        const std::string rate = ini.value("Option", "RiskFreeRate");
        if (!rate.empty() && !readRiskFreeRate(rate, riskFreeRate_)) {
            error =
                dir + "gateway.ini: [Option] RiskFreeRate \"" + rate + "\" is no rate in percent";
            return false;
        }
    }
    // A missing optional file leaves its "cannot read" message in error even though loading went
    // on, so error is cleared before the markets are read.
    error.clear();
    return loadMarkets(dir + "base", error);
}

bool GatewayData::readRiskFreeRate(const std::string &text, double &percent)
{
    // Only digits and dots pass, so signs, blanks and exponents are refused here; "1.2.3" gets
    // past this check but fails below, where strtod stops at the second dot.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Below 1000 with four decimals fits the eight characters of a rate.
    if (*end != '\0' || !std::isfinite(value) || value >= 999.99995)
        return false;
    percent = value;
    return true;
}

bool GatewayData::loadMarkets(const std::string &baseFolder, std::string &error)
{
    const std::string dir =
        baseFolder.empty() || baseFolder.back() == '/' ? baseFolder : baseFolder + "/";
    // The product lists' "1" lines name the instruments; a list that is not
    // required gives no keys when it is missing.
    std::map<std::string, std::vector<std::string>> lists;
    // Required lists are read before any market is built, so a missing required list fails the
    // call with markets_ untouched.
    for (const DeskMarketSource &source : kDeskMarkets) {
        if (!source.productList || !source.listRequired)
            continue;
        if (!baseLines(dir + source.productList, lists[source.name], error))
            return false;
    }
    std::vector<std::string> indexes;
    if (!baseLines(dir + "korzfrate", indexes, error))
        return false;
    // The markets are built in a local map and merged at the end: desks set through setMarket that
    // kDeskMarkets does not name stay in markets_.
    std::map<std::string, DeskMarket> markets;
    for (const DeskMarketSource &source : kDeskMarkets) {
        DeskMarket &market = markets[source.name];
        market.setRateRange(0, source.highestRate);
        for (const std::string &line : indexes) {
            // The index code is the line's first two characters after trimBlanks; "A1 ..." adds
            // "A1", while "A " shrinks to "A" and is skipped.
            const std::string code = trimBlanks(line.substr(0, 2));
            if (code.size() == 2)
                market.addIndex(code);
        }
        if (source.keys)
            source.keys(market);
        if (!source.productList)
            continue;
        std::string missing;
        // A list that is not required and cannot be read leaves the market with no product keys,
        // and its message is dropped.
        if (!source.listRequired &&
            !baseLines(dir + source.productList, lists[source.name], missing))
            lists[source.name].clear();
        for (const std::string &line : lists[source.name])
            if (line.size() > source.keyWidth && line[0] == '1')
                market.addKey(line.substr(1, source.keyWidth));
    }
    for (const auto &m : markets)
        markets_[m.first] = m.second;
    return true;
}

std::vector<std::string> GatewayData::marketKeys(const std::string &desk) const
{
    const auto m = markets_.find(desk);
    // The keys are copied in the order keys() gives them.
    return m == markets_.end()
               ? std::vector<std::string>()
               : std::vector<std::string>(m->second.keys().begin(), m->second.keys().end());
}

std::string GatewayData::marketRefusal(const std::string &desk, const MarketTerms &terms) const
{
    const auto m = markets_.find(desk);
    if (m == markets_.end())
        return kNotInMarket;
    // The checks run in a fixed order and the first failure is returned: unknown desk, then index
    // or key, then rate, then firms. An empty index or key, or a negative rate, is not checked.
    if ((!terms.index.empty() && !m->second.hasIndex(terms.index)) ||
        (!terms.key.empty() && !m->second.hasKey(terms.key)))
        return kNotInMarket;
    if (terms.rate >= 0 && !m->second.rateInRange(terms.rate))
        return kRateOutOfRange;
    for (const std::string &firm : terms.firms)
        if (!hasFirm(firm))
            return kNoSuchFirm;
    return std::string();
}

std::string GatewayData::userKey(const std::string &id)
{
    // The comparison is on unsigned bytes, so 0x00 to 0x20 are trimmed and high Big5 bytes are
    // kept: "\tab1 \r\n" becomes "ab1".
    const auto blankOrControl = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    size_t begin = 0, end = id.size();
    while (begin < end && blankOrControl(id[begin]))
        ++begin;
    while (end > begin && blankOrControl(id[end - 1]))
        --end;
    return id.substr(begin, end - begin);
}

const GatewayUser *GatewayData::findUser(const std::string &id) const
{
    const std::string key = userKey(id);
    // Linear search; with duplicate IDs the first one loaded is found.
    for (const GatewayUser &u : users_) {
        if (u.id == key)
            return &u;
    }
    return nullptr;
}

GatewayUser *GatewayData::findUser(const std::string &id)
{
    // The non-const overload reuses the const search and casts the result back; this is sound
    // because *this is not const here.
    return const_cast<GatewayUser *>(static_cast<const GatewayData &>(*this).findUser(id));
}

const GatewayUser *GatewayData::findPerson(const std::string &id, const std::string &number) const
{
    const GatewayUser *u = findUser(id);
    // A user whose userNumber differs from a non-empty number gives null, even though the ID
    // matches.
    return u && (number.empty() || u->userNumber == number) ? u : nullptr;
}

GatewayUser *GatewayData::findPerson(const std::string &id, const std::string &number)
{
    return const_cast<GatewayUser *>(
        static_cast<const GatewayData &>(*this).findPerson(id, number));
}

bool GatewayData::hasFirm(const std::string &firm) const
{
    return findFirm(firm) != nullptr;
}

const GatewayFirm *GatewayData::findFirm(const std::string &firm) const
{
    // The firm code is compared exactly, with no trimming, unlike user IDs.
    for (const GatewayFirm &f : firms_) {
        if (f.code == firm)
            return &f;
    }
    return nullptr;
}

} // namespace korzgw
