#pragma once
// The texts and cell helpers the inquiry answer engine's two source files
// share (InquiryAnswerEngine.cpp: rows, typing, actions, records out;
// InquiryAnswerRecords.cpp: records out and in, the timers). Internal to them.
#include "core/text/CoreText.h"
#include "desks/common/engine/InquiryAnswerEngine.h"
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

constexpr int kColourBlue = 0x0000FF;
constexpr int kColourRed = 0xFF0000;

// State texts (UTF-8) by state; the gaps have none.
inline const char *stateUtf8(int state)
{
    switch (state) {
    case 0:
        return "申報中";
    case 2:
        return "新增失敗";
    case 3:
        return "修改失敗";
    case 4:
        return "追回失敗";
    case 5:
        return "拒收詢價";
    case 6:
        return "不報價";
    case 8:
        return "尚未報價";
    case 9:
        return "已報價";
    case 10:
        return "報價逾時";
    case 11:
        return "交易中";
    case 12:
        return "取消報價";
    case 13:
        return "成交失敗";
    case 14:
        return "成交";
    }
    return nullptr;
}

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

inline int rateCol(int side)
{
    return side == 0 ? InquiryAnswerEngine::cBuyRate : InquiryAnswerEngine::cSellRate;
}
inline int amountCol(int side)
{
    return side == 0 ? InquiryAnswerEngine::cBuyAmount : InquiryAnswerEngine::cSellAmount;
}
inline int stateCol(int side)
{
    return side == 0 ? InquiryAnswerEngine::cBuyState : InquiryAnswerEngine::cSellState;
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
