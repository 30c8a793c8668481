#pragma once
// The display conversions of the deal query windows' cells, shared by the
// desks; each desk maps its conversion numbers onto them (its profile).
// Texts are Big5 bytes.
#include <string>

namespace korz
{

// The trimmed text as a number with thousands separated by "," and between
// minDecimals and maxDecimals decimals ("#,##0.000##" is 3, 5); empty for an
// empty text. A text that is no number is shown as it came, trimmed, and
// logged (level 1): a bad field must not hide the rest of the deals.
std::string DealNumberText(const std::string &raw, int minDecimals, int maxDecimals);
// The number in the same form.
std::string DealNumberText(double value, int minDecimals, int maxDecimals);
// "B" "買進", "S" "賣出" (trimmed), else empty.
std::string DealSideText(const std::string &raw);
// hhmmss as hh:mm:ss; any other text trimmed.
std::string DealTimeText(const std::string &raw);
// yyyymmdd as the year minus 1911, "/", mm, "/", dd; any other text trimmed.
std::string DealRocDateText(const std::string &raw);
// Characters 1-4, "/", 5-6, "/", 7-8 (yyyymmdd as yyyy/mm/dd), by position
// whatever the text holds.
std::string DealSlashDateText(const std::string &raw);
// Characters 1-2 and 3-4 as whole numbers (0 when no number) around the
// separator ("0306" and "x" give "3x6").
std::string DealPairText(const std::string &raw, const std::string &between,
                         const std::string &after = std::string());
// The conversions every desk numbers alike: 0 trimmed, 2 the side, 6 a rate
// (3 to 5 decimals), 9 a date in the ROC year, 10 a time; any other number
// empty. A desk's own conversions come before it.
std::string DealSharedCellText(int display, const std::string &raw);

} // namespace korz
