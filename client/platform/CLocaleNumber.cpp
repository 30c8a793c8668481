/*
 * Reads and writes decimal text through std::from_chars and std::to_chars, which never consult the
 * locale.
 */
#include "platform/CLocaleNumber.h"

#include <charconv>
#include <cmath>

namespace korz
{

bool parseCNumber(const char *first, const char *last, double &out)
{
    if (!first || first >= last)
        return false;
    double v = 0;
    const std::from_chars_result r = std::from_chars(first, last, v);
    // Rejects a partial match such as "1.5x" (ptr stops at the x), an out-of-range value, and
    // "inf" or "nan", which from_chars accepts but isfinite refuses.
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

std::string formatCFixed(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    // Wide enough for any double in fixed notation with up to 40 decimals.
    char buf[400];
    const std::to_chars_result r = std::to_chars(
        buf, buf + sizeof buf, value, std::chars_format::fixed, decimals > 40 ? 40 : decimals);
    if (r.ec != std::errc())
        return std::string();
    return std::string(buf, r.ptr);
}

} // namespace korz
