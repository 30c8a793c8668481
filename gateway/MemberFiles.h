// The files korzgw makes for one logged-in user: the login table (file code
// "004") and the quota list (file code "022").
#ifndef KORZGW_MEMBERFILES_H
#define KORZGW_MEMBERFILES_H

#include "GatewayData.h"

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

// UserQuota.txt: one line per user of the user's firm: firm (4), user number
// (5), user ID (8), 10 blanks, then per market the quota (12) and the amount
// used (12).
std::string quotaList(const GatewayData &data, const GatewayUser &user);

} // namespace korzgw

#endif
