#pragma once
// The display conversions of the deal query windows' cells, shared by the
// desks; each desk maps its conversion numbers onto them (its profile).
// Texts are Big5 bytes.
#include <string>

namespace korz
{

// The trimmed text as a number with thousands separated by "," and between
// minDecimals and maxDecimals decimals ("#,##0.000##" is 3, 5); empty for an
// empty text, the trimmed text itself when it is no number.
std::string DealNumberText(const std::string &raw, int minDecimals, int maxDecimals);
// The number in the same form.
std::string DealNumberText(double value, int minDecimals, int maxDecimals);
// "B" "買進", "S" "賣出" (trimmed), else empty.
std::string DealSideText(const std::string &raw);
// hhmmss as hh:mm:ss; any other text trimmed.
std::string DealTimeText(const std::string &raw);
// yyyymmdd as the year minus 1911, "/", mm, "/", dd; any other text trimmed.
std::string DealRocDateText(const std::string &raw);
// Characters 1-2 and 3-4 as whole numbers (0 when no number) around the
// separator ("0306" and "x" give "3x6").
std::string DealPairText(const std::string &raw, const std::string &between,
                         const std::string &after = std::string());

} // namespace korz
