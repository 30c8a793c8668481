#include "GatewayData.h"

#include "CsvTable.h"
#include "IniText.h"

#include <algorithm>

namespace korzgw
{

namespace
{

std::string rtrim(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
        s.pop_back();
    return s;
}

} // namespace

bool GatewayData::load(const std::string &folder, std::string &error)
{
    *this = GatewayData();
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";

    CsvTable firms;
    if (!firms.loadFile(dir + "firms.csv", error))
        return false;
    for (size_t r = 0; r < firms.rowCount(); ++r)
        addFirm(firms.cell(r, "firm"));

    CsvTable users;
    if (!users.loadFile(dir + "users.csv", error))
        return false;
    for (size_t r = 0; r < users.rowCount(); ++r) {
        GatewayUser u;
        u.id = rtrim(users.cell(r, "user"));
        u.password = users.cell(r, "password");
        u.firm = users.cell(r, "firm");
        u.disabled = users.cell(r, "disabled") == "Y";
        std::string kind = users.cell(r, "loginKind");
        u.loginKind = kind.empty() ? 'N' : kind[0];
        if (u.id.empty()) {
            error = dir + "users.csv: a user without ID in row " + std::to_string(r + 1);
            return false;
        }
        addUser(u);
    }

    CsvTable terminals;
    if (!terminals.loadFile(dir + "terminals.csv", error))
        return false;
    for (size_t r = 0; r < terminals.rowCount(); ++r)
        addTerminal({terminals.cell(r, "msgSenderID"), terminals.cell(r, "fileSenderID")});

    IniText ini;
    if (ini.loadFile(dir + "gateway.ini", error) && !ini.value("Login", "Version").empty())
        version_ = ini.value("Login", "Version");
    error.clear();
    return true;
}

const GatewayUser *GatewayData::findUser(const std::string &id) const
{
    const std::string key = rtrim(id);
    for (const GatewayUser &u : users_) {
        if (u.id == key)
            return &u;
    }
    return nullptr;
}

bool GatewayData::hasFirm(const std::string &firm) const
{
    return std::find(firms_.begin(), firms_.end(), firm) != firms_.end();
}

} // namespace korzgw
