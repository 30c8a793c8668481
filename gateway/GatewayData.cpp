/*
 * Loads the gateway's member data from one folder: firms, users, optional quotas and terminals
 * from CSV files, and the client version from gateway.ini; the lookups below search the loaded
 * lists one by one. load starts from an empty object, so data added earlier is dropped, but a load
 * that fails part way keeps the rows read before the failure. Quotas are matched against users
 * already added, so users.csv must be read before quotas.csv.
 */
#include "GatewayData.h"

#include "CsvTable.h"
#include "GatewayText.h"
#include "IniText.h"

namespace korzgw
{

namespace
{

// Strips trailing blanks and carriage returns, e.g. "u1 \r" becomes "u1"; applied both to stored
// IDs and to lookup keys so that both sides compare alike.
std::string trimLineEnd(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// Only an empty cell takes the fallback; a cell of blanks is kept as it is.
std::string orDefault(const std::string &s, const char *fallback)
{
    return s.empty() ? std::string(fallback) : s;
}

// The columns of quotas.csv in the quota file's order.
const char *const kQuotaColumns[] = {"fra",   "bf",    "bo",    "irs1y",  "irs2y",
                                     "irs3y", "irs4y", "irs5y", "irs5yup"};

} // namespace

bool GatewayData::load(const std::string &folder, std::string &error)
{
    *this = GatewayData();
    // "data" becomes "data/", while "data/" and "" stay as they are, so an empty folder reads from
    // the working directory.
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";

    CsvTable firms;
    if (!firms.loadFile(dir + "firms.csv", error))
        return false;
    for (size_t r = 0; r < firms.rowCount(); ++r) {
        GatewayFirm f;
        f.code = firms.cell(r, "firm");
        // A failed conversion's reason is prefixed with the file and the 1-based row.
        if (!toBig5(firms.cell(r, "name"), f.name, error)) {
            error = dir + "firms.csv row " + std::to_string(r + 1) + ": " + error;
            return false;
        }
        f.brokerType = orDefault(firms.cell(r, "brokerType"), "15");
        f.businessEntity = orDefault(firms.cell(r, "businessEntity"), "0");
        f.products = orDefault(firms.cell(r, "products"), "FRA IRS FOR OPT");
        if (f.name.empty())
            f.name = f.code;
        addFirm(f);
    }

    CsvTable users;
    if (!users.loadFile(dir + "users.csv", error))
        return false;
    for (size_t r = 0; r < users.rowCount(); ++r) {
        GatewayUser u;
        u.id = trimLineEnd(users.cell(r, "user"));
        u.password = users.cell(r, "password");
        u.firm = users.cell(r, "firm");
        u.disabled = users.cell(r, "disabled") == "Y";
        std::string kind = users.cell(r, "loginKind");
        // Only the first character counts, e.g. "Force" gives 'F'; an empty cell gives 'N'.
        u.loginKind = kind.empty() ? 'N' : kind[0];
        u.userType = orDefault(users.cell(r, "userType"), "0");
        u.userNumber = users.cell(r, "userNumber");
        if (!toBig5(users.cell(r, "userName"), u.userName, error)) {
            error = dir + "users.csv row " + std::to_string(r + 1) + ": " + error;
            return false;
        }
        // Checked after the name conversion, so a row failing both reports the conversion.
        if (u.id.empty()) {
            error = dir + "users.csv: a user without ID in row " + std::to_string(r + 1);
            return false;
        }
        addUser(u);
    }

    // Quotas are optional: a user without a row has none.
    CsvTable quotas;
    std::string quotaError;
    // A missing or unreadable quotas.csv is not an error; its reason goes to quotaError, leaving
    // error untouched.
    if (quotas.loadFile(dir + "quotas.csv", quotaError)) {
        for (size_t r = 0; r < quotas.rowCount(); ++r) {
            for (GatewayUser &u : users_) {
                if (u.id != trimLineEnd(quotas.cell(r, "user")))
                    continue;
                // Every user with this ID takes the row, and a later row for the same user
                // replaces an earlier one; the nine values follow kQuotaColumns' order.
                u.quotas.clear();
                for (const char *column : kQuotaColumns)
                    u.quotas.push_back(quotas.cell(r, column));
            }
        }
    }

    CsvTable terminals;
    if (!terminals.loadFile(dir + "terminals.csv", error))
        return false;
    for (size_t r = 0; r < terminals.rowCount(); ++r)
        addTerminal({terminals.cell(r, "msgSenderID"), terminals.cell(r, "fileSenderID")});

    IniText ini;
    // The version changes only when gateway.ini loads and has a non-empty Login/Version; otherwise
    // the default stays, and a missing file does not fail the load.
    if (ini.loadFile(dir + "gateway.ini", error) && !ini.value("Login", "Version").empty())
        version_ = ini.value("Login", "Version");
    error.clear();
    return true;
}

const GatewayUser *GatewayData::findUser(const std::string &id) const
{
    const std::string key = trimLineEnd(id);
    for (const GatewayUser &u : users_) {
        if (u.id == key)
            return &u;
    }
    return nullptr;
}

GatewayUser *GatewayData::findUser(const std::string &id)
{
    return const_cast<GatewayUser *>(static_cast<const GatewayData &>(*this).findUser(id));
}

bool GatewayData::hasFirm(const std::string &firm) const
{
    return findFirm(firm) != nullptr;
}

const GatewayFirm *GatewayData::findFirm(const std::string &firm) const
{
    // Exact match: firm codes are not trimmed, unlike user IDs.
    for (const GatewayFirm &f : firms_) {
        if (f.code == firm)
            return &f;
    }
    return nullptr;
}

} // namespace korzgw
