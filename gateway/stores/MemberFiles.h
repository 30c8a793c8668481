// The files korzgw makes for one logged-in user: the login table (file code
// "004") and the quota list (file code "022").
#ifndef KORZGW_MEMBERFILES_H
#define KORZGW_MEMBERFILES_H

#include "stores/GatewayData.h"

#include <functional>
#include <string>

namespace korzgw
{

// Login.tbl: Key=Value lines (Big5, CR LF) with the user's identity, rights
// and counters, then one BrokerList line per dealer firm of the market. The
// counters start at what the user used before that day (dayNumber by key,
// "TicketNumber", "FraQuoteNumber" ...; 0 when not given).
std::string loginTable(const GatewayData &data, const GatewayUser &user,
                       const std::function<int(const std::string &key)> &dayNumber = {});

// UserQuota.txt (file "022"): one line of 246 bytes per user of the user's
// firm, zeros for one without quotas: firm (4), user number (5), user ID (8), name (10), then nine
// pairs of the quota and what remains of it today, each 12 digits in units of 10 000 yuan (FRA,
// bond forward, bond option, IRS 1 to 5 years and over 5), and the result field " 00".
std::string quotaList(const GatewayData &data, const GatewayUser &user);

} // namespace korzgw

#endif
