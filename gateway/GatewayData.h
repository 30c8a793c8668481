// What the gateway knows of its members: dealer firms, users with their
// passwords, and the terminals (FIX sender identifiers) that may connect.
// Loaded from the sample data folder (data/gateway/); tests may fill it
// directly.
#ifndef KORZGW_GATEWAYDATA_H
#define KORZGW_GATEWAYDATA_H

#include <string>
#include <vector>

namespace korzgw
{

struct GatewayUser {
    std::string id;
    std::string password;
    std::string firm;
    bool disabled = false;
    // "F" for a user who must change his password first.
    char loginKind = 'N';
};

struct GatewayTerminal {
    std::string msgSenderID;
    std::string fileSenderID;
};

class GatewayData
{
  public:
    // Reads users.csv, firms.csv, terminals.csv and gateway.ini of the folder.
    bool load(const std::string &folder, std::string &error);

    void addUser(const GatewayUser &user) { users_.push_back(user); }
    void addFirm(const std::string &firm) { firms_.push_back(firm); }
    void addTerminal(const GatewayTerminal &t) { terminals_.push_back(t); }
    void setRequiredVersion(const std::string &v) { version_ = v; }

    // The user with this ID (trailing blanks of the ID ignored), or null.
    const GatewayUser *findUser(const std::string &id) const;
    bool hasFirm(const std::string &firm) const;
    const std::vector<GatewayTerminal> &terminals() const { return terminals_; }
    const std::vector<GatewayUser> &users() const { return users_; }
    // The client version that may log in (five digits).
    const std::string &requiredVersion() const { return version_; }

  private:
    std::vector<GatewayUser> users_;
    std::vector<std::string> firms_;
    std::vector<GatewayTerminal> terminals_;
    std::string version_ = "02100";
};

} // namespace korzgw

#endif
