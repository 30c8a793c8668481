// What the gateway knows of its members: dealer firms, users with their
// passwords, and the terminals (FIX sender identifiers) that may connect.
// Loaded from the sample data folder (data/gateway/); tests may fill it
// directly.
#ifndef KORZGW_GATEWAYDATA_H
#define KORZGW_GATEWAYDATA_H

#include "stores/CsvTable.h"
#include "stores/DeskMarket.h"

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korzgw
{

// The quota files' column of each trading quota, in the order of
// GatewayUser::quotas: FRA, bond forward, bond option, IRS 1 to 5 years and
// over 5.
const size_t kQuotaCount = 9;
extern const char *const kQuotaColumns[kQuotaCount];
// The form of a quota file (quotas.csv, dealerquotas.csv): its key columns,
// then each quota as an amount (digits).
CsvForm quotaFileForm(std::vector<CsvColumn> keys);

struct GatewayUser {
    std::string id;
    std::string password;
    std::string firm;
    bool disabled = false;
    // "F" for a user who must change his password first.
    char loginKind = 'N';
    // The login table's values (Big5 name; rights bits as decimal text).
    std::string userType = "0";
    std::string userName{};
    std::string userNumber{};
    // Trading quotas in units of 10 000 yuan (digits), in the order of
    // kQuotaColumns.
    std::vector<std::string> quotas{};
    // What today's deals used of each quota (same units and order).
    std::vector<long long> quotaUsed{};
    // The user maintenance's fields (Big5): English names, telephone.
    std::string eLastName{}, eFirstName{}, telArea{}, telNumber{}, telExt{};
    // Added today: a user from the next day on, refused until then.
    bool pending = false;
    // The next day's rights (empty: today's) and status ("A", "S", "F",
    // "D" deleted; 0: today's).
    std::string nextUserType{};
    char nextStatus = 0;
    // Today's status letter: "A" active, "S" suspended, "F" first login, a
    // blank for a user added today.
    char status() const { return pending ? ' ' : disabled ? 'S' : loginKind == 'F' ? 'F' : 'A'; }
};

struct GatewayFirm {
    std::string code;
    // Big5 bytes.
    std::string name;
    std::string brokerType = "0";
    std::string businessEntity = "0";
    // The markets by name ("FRA IRS FOR OPT").
    std::string products;
};

struct GatewayTerminal {
    std::string msgSenderID;
    std::string fileSenderID;
};

class GatewayData
{
  public:
    // Reads users.csv, firms.csv, terminals.csv, quotas.csv (when present),
    // gateway.ini and the day's markets (loadMarkets) of the folder; names
    // are converted to Big5.
    bool load(const std::string &folder, std::string &error);
    // The desks' markets from the base data korzgw hands out (the folder's
    // Fra_List, korzfrate and, when present, Irs_List).
    bool loadMarkets(const std::string &baseFolder, std::string &error);
    void setMarket(const std::string &desk, const DeskMarket &market) { markets_[desk] = market; }
    // The keys of the desk's market (none for a desk without one).
    std::vector<std::string> marketKeys(const std::string &desk) const;
    // Empty when the desk's market has the key, rate index and rate the
    // request names and every firm it names exists; otherwise the refusal
    // code. Every desk checks its requests here.
    std::string marketRefusal(const std::string &desk, const MarketTerms &terms) const;

    // The one form of a user ID as typed, under which the user is looked up
    // and his wrong passwords are counted and locked: the ID without the
    // blanks and control bytes around it.
    static std::string userKey(const std::string &id);

    void addUser(const GatewayUser &user) { users_.push_back(user); }
    void addFirm(const std::string &firm)
    {
        firms_.push_back(GatewayFirm{firm, firm, "15", "0", "FRA IRS FOR OPT"});
    }
    void addFirm(const GatewayFirm &firm) { firms_.push_back(firm); }
    void addTerminal(const GatewayTerminal &t) { terminals_.push_back(t); }
    void setRequiredVersion(const std::string &v) { version_ = v; }
    // The risk-free rate in percent the option calculator prices with
    // (gateway.ini [Option] RiskFreeRate).
    void setRiskFreeRate(double percent) { riskFreeRate_ = percent; }
    double riskFreeRate() const { return riskFreeRate_; }
    // A rate in percent as gateway.ini writes it ("1.5000"); false for no
    // number or one that a rate field ("000.0000") cannot carry.
    static bool readRiskFreeRate(const std::string &text, double &percent);

    // The user with this ID (as userKey reads it), or null.
    const GatewayUser *findUser(const std::string &id) const;
    GatewayUser *findUser(const std::string &id);
    // A user is the person korzgw numbered (userNumber), not his ID: the
    // user of this ID while he is still the person of that number, or null
    // (an ID removed and added again names another person). An empty number
    // (what was kept before korzgw kept it) takes whoever holds the ID.
    const GatewayUser *findPerson(const std::string &id, const std::string &number) const;
    GatewayUser *findPerson(const std::string &id, const std::string &number);
    // The users in place of the loaded ones (korzgw's kept user table).
    void setUsers(std::vector<GatewayUser> users) { users_ = std::move(users); }
    std::vector<GatewayUser> &mutableUsers() { return users_; }
    bool hasFirm(const std::string &firm) const;
    const GatewayFirm *findFirm(const std::string &firm) const;
    const std::vector<GatewayFirm> &firms() const { return firms_; }
    const std::vector<GatewayTerminal> &terminals() const { return terminals_; }
    const std::vector<GatewayUser> &users() const { return users_; }
    // The client version that may log in (five digits).
    const std::string &requiredVersion() const { return version_; }

  private:
    std::vector<GatewayUser> users_;
    std::vector<GatewayFirm> firms_;
    std::vector<GatewayTerminal> terminals_;
    std::map<std::string, DeskMarket> markets_;
    std::string version_ = "02100";
    double riskFreeRate_ = 0;
};

} // namespace korzgw

#endif
