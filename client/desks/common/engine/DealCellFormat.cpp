/*
 * Turns the raw fields of deal records into the texts shown in the deal grids: grouped numbers
 * with a bounded run of decimals, buy/sell sides, times, dates with ROC or four-digit years, and
 * pairs of digits. Each function trims or slices the raw text first. When the text is not in the
 * expected shape, the function returns it as it came (trimmed) instead of a blank, so one bad
 * field still shows. DealSharedCellText sends the conversion numbers that every desk uses alike to
 * these functions.
 */
#include "desks/common/engine/DealCellFormat.h"

#include "core/text/CoreText.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/CLocaleNumber.h"

#include <cmath>

namespace korz
{

std::string DealNumberText(double value, int minDecimals, int maxDecimals)
{
    // Formats the magnitude at maxDecimals; the sign is added only at the end, so the grouping
    // loop below sees nothing but digits. For -1234.5 with 3, 5 this gives "1234.50000".
    std::string fixed = formatCFixed(std::fabs(value), maxDecimals);
    size_t point = fixed.find('.');
    if (point != std::string::npos) {
        size_t keep = fixed.size();
        // Drops trailing zeros but keeps at least minDecimals: "1234.50000" with minimum 3 becomes
        // "1234.500". With minimum 0, "12.000" is cut to "12." and then loses the point as well.
        while (keep > point + 1 + size_t(minDecimals) && fixed[keep - 1] == '0')
            --keep;
        if (keep == point + 1)
            keep = point;
        fixed.resize(keep);
    } else {
        point = fixed.size();
    }
    std::string whole = fixed.substr(0, point);
    const std::string fraction = fixed.substr(point);
    std::string grouped;
    // Puts a comma before each digit that has a multiple of three digits from it to the end, so
    // "1234567" becomes "1,234,567" and "123" gets none.
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += ',';
        grouped += whole[i];
    }
    // A value that rounds to zero has no sign; one between -1 and 0 keeps it.
    const bool negative =
        value < 0 && (grouped + fraction).find_first_not_of("0,.") != std::string::npos;
    return (negative ? "-" : "") + grouped + fraction;
}

std::string DealNumberText(const std::string &raw, int minDecimals, int maxDecimals)
{
    const std::string t = trimText(raw);
    if (t.empty())
        return t;
    double v = 0;
    // A text that does not parse is logged and returned trimmed; it is never shown as zero.
    if (!parseDecimalText(t, v)) {
        appLog(big5("成：數值無法轉換[") + t + "]", 1);
        return t;
    }
    return DealNumberText(v, minDecimals, maxDecimals);
}

std::string DealSideText(const std::string &raw)
{
    // Every deal row shows one: converted once.
    static const std::string buy = big5("買進"), sell = big5("賣出");
    const std::string t = trimText(raw);
    if (t == "B")
        return buy;
    if (t == "S")
        return sell;
    return std::string();
}

std::string DealTimeText(const std::string &raw)
{
    const std::string t = trimText(raw);
    // Only a text of exactly six characters is split; no check is made that they are digits.
    if (t.size() != 6)
        return t;
    return t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 2);
}

std::string DealRocDateText(const std::string &raw)
{
    const std::string t = trimText(raw);
    long long year = 0;
    // Only the first four characters must parse, as the year; month and day are copied as they
    // stand. A year of 2000 becomes 89.
    if (t.size() != 8 || !parseIntText(t.substr(0, 4), year))
        return t;
    return std::to_string(year - 1911) + "/" + t.substr(4, 2) + "/" + t.substr(6, 2);
}

std::string DealSlashDateText(const std::string &raw)
{
    // midText counts from 1, so positions 1 to 4 are the year; nothing here checks the length or
    // the content.
    return midText(raw, 1, 4) + "/" + midText(raw, 5, 2) + "/" + midText(raw, 7, 2);
}

std::string DealPairText(const std::string &raw, const std::string &between,
                         const std::string &after)
{
    auto part = [&raw](int pos) {
        long long n = 0;
        // A half that does not parse counts as 0; leading zeros disappear, so "0306" gives 3 and
        // 6.
        return parseIntText(midText(raw, pos, 2), n) ? n : 0;
    };
    return std::to_string(part(1)) + between + std::to_string(part(3)) + after;
}

std::string DealSharedCellText(int display, const std::string &raw)
{
    // Case 6 shows a rate with three to five decimals, so "1.2" becomes "1.200" and "1.234567"
    // becomes "1.23457".
    switch (display) {
    case 0:
        return trimText(raw);
    case 2:
        return DealSideText(raw);
    case 6:
        return DealNumberText(raw, 3, 5);
    case 9:
        return DealRocDateText(raw);
    case 10:
        return DealTimeText(raw);
    default:
        return std::string();
    }
}

} // namespace korz
