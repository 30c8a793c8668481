#include "stores/MemberFiles.h"

#include "stores/GatewayText.h"

namespace korzgw
{

namespace
{

const char *const kMemberProducts[] = {"Fra", "Irs", "For", "Opt"};

std::string keyLine(const std::string &key, const std::string &value)
{
    return key + "=" + value + "\r\n";
}

// 12 digits, zero-padded; what is used beyond the quota leaves nothing.
std::string amount(long long units)
{
    return padLeft(std::to_string(units < 0 ? 0 : units), 12, '0');
}

} // namespace

std::string loginTable(const GatewayData &data, const GatewayUser &user,
                       const std::function<int(const std::string &key)> &dayNumber)
{
    auto number = [&dayNumber](const std::string &key) {
        return std::to_string(dayNumber ? dayNumber(key) : 0);
    };
    const GatewayFirm *firm = data.findFirm(user.firm);
    std::string t;
    t += keyLine("UserName", user.userName);
    t += keyLine("BrokerName", firm ? firm->name : user.firm);
    t += keyLine("UserType", user.userType);
    t += keyLine("BrokerType", firm ? firm->brokerType : "0");
    t += keyLine("BusinessEntity", firm ? firm->businessEntity : "0");
    t += keyLine("UserNumber", user.userNumber);
    // The day starts with every counter at zero; a later login of the day
    // goes on after the numbers already used.
    t += keyLine("TicketNumber", number("TicketNumber"));
    for (const char *p : kMemberProducts) {
        const std::string product = p;
        t += keyLine(product + "QuoteNumber", number(product + "QuoteNumber"));
        t += keyLine(product + "TradeNumber", number(product + "TradeNumber"));
        t += keyLine(product + "IOINumber", number(product + "IOINumber"));
        t += keyLine(product + "CurrentIOI", "0");
    }
    // The dealer list: code (4), name (16 bytes), the markets the firm trades.
    for (const GatewayFirm &f : data.firms())
        t += keyLine("BrokerList", f.code + fitBig5(f.name, 16) + f.products);
    return t;
}

std::string quotaList(const GatewayData &data, const GatewayUser &user)
{
    std::string t;
    for (const GatewayUser &u : data.users()) {
        // Every trader of the firm, zeros where no quota was given yet.
        if (u.firm != user.firm)
            continue;
        std::string line = fitBig5(u.firm, 4) + padLeft(u.userNumber, 5, '0') + fitBig5(u.id, 8) +
                           fitBig5(u.userName, 10);
        for (size_t i = 0; i < kQuotaCount; ++i) {
            const std::string q = i < u.quotas.size() ? u.quotas[i] : std::string();
            const long long quota = allDigits(q) && q.size() <= 12 ? std::stoll(q) : 0;
            const long long used = i < u.quotaUsed.size() ? u.quotaUsed[i] : 0;
            line += amount(quota) + amount(quota - used);
        }
        // The result field means something only in the result file.
        t += line + " 00\r\n";
    }
    return t;
}

} // namespace korzgw
