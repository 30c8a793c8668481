#pragma once
// The markers and cell helpers the parts of the inquiry answer engine share
// (the grid, the entry and the requests). Internal to them.
#include "core/text/CoreText.h"
#include "desks/common/engine/InquiryAnswerTypes.h"
#include "platform/Big5Text.h"

#include <QString>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace korz
{
namespace answer_cells
{

const char *const kNoQuote = "QNNNN";
const char *const kNoQuoteFailed = "QMMMM";
const char *const kNotQuoted = "QXXXX";
const char *const kWithdrawn = "QCCCC";

inline bool isMarker(const std::string &slot)
{
    return slot == kNoQuote || slot == kNoQuoteFailed || slot == kNotQuoted || slot == kWithdrawn;
}

// A number text as the grid shows it (FloatToStr: shortest, no padding).
inline std::string floatText(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// A cell read as a number; false for an empty text or one that is no number.
inline bool cellNumber(const std::string &text, double &v)
{
    return parseDecimalText(trimText(text), v);
}

inline QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

inline std::string sideWord(int side)
{
    return big5(side == 0 ? "買進" : "賣出");
}

inline bool isOneOf(const std::string &s, std::initializer_list<const char *> utf8)
{
    for (const char *t : utf8)
        if (s == big5(t))
            return true;
    return false;
}

inline const std::string &emptyText()
{
    static const std::string empty;
    return empty;
}

} // namespace answer_cells
} // namespace korz
