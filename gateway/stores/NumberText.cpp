/*
 * Reads decimal text one digit at a time into a whole number scaled by 10^places. It refuses a bad
 * form, a nonzero digit beyond the places, an overflow or a value out of range, and writes value
 * only once every check has passed.
 */
#include "stores/NumberText.h"

#include <climits>

namespace korzgw
{

bool readNumber(const std::string &text, int places, long long lowest, long long highest,
                long long &value)
{
    const size_t point = text.find('.');
    // A lone "." or a second point is no number.
    if (places < 0 || text.empty() || text == "." ||
        (point != std::string::npos && text.find('.', point + 1) != std::string::npos))
        return false;
    long long n = 0;
    int fraction = -1; // places read after the point; -1 before it
    for (char c : text) {
        if (c == '.') {
            fraction = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        if (fraction >= places) {
            // Beyond what the field holds: only zeros keep the value exact.
            if (c != '0')
                return false;
            continue;
        }
        // This bound leaves room for one more digit, so n * 10 + 9 cannot pass LLONG_MAX.
        if (n > (LLONG_MAX - 9) / 10)
            return false;
        n = n * 10 + (c - '0');
        if (fraction >= 0)
            ++fraction;
    }
    // Scales up for the places not typed: "1.65" with 4 places reads n = 165 and fraction = 2,
    // then two multiplications give 16500; "7" has no point and is scaled by all the places.
    for (int i = fraction < 0 ? 0 : fraction; i < places; ++i) {
        if (n > LLONG_MAX / 10)
            return false;
        n *= 10;
    }
    if (n < lowest || n > highest)
        return false;
    value = n;
    return true;
}

} // namespace korzgw
