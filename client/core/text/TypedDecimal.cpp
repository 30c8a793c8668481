/*
 * Applies the rule as a chain of early returns: the point first, then any non-digit, then digits
 * in a text without a point, before the point and after it.
 */
#include "core/text/TypedDecimal.h"

#include <algorithm>

namespace korz
{

char TypedDecimalChar(const std::string &text, std::size_t caret, char key, std::size_t whole,
                      std::size_t decimals)
{
    caret = std::min(caret, text.size());
    const std::size_t dot = text.find('.');
    if (key == '.') {
        // What follows the caret becomes the decimals.
        if (dot != std::string::npos || decimals == 0)
            return 0;
        // With whole 3 and decimals 2, a "." typed at caret 3 of "12345" is allowed, since 3 ≤ 3
        // and 2 bytes follow, making 123.45.
        return caret <= whole && text.size() - caret <= decimals ? key : 0;
    }
    if (key < '0' || key > '9')
        return 0;
    if (dot == std::string::npos) {
        if (text.size() < whole)
            return key;
        // With whole 3, a digit typed at the end of "999" returns '.', not the digit.
        return caret == text.size() && decimals > 0 && text.size() == whole ? '.' : 0;
    }
    if (caret <= dot)
        return dot < whole ? key : 0;
    return text.size() - dot - 1 < decimals ? key : 0;
}

} // namespace korz
