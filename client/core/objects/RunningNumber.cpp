/*
 * Issues the day's numbers for each kind from a caller-held counter, formatted as an optional
 * letter and zero-padded digits. Once a counter reaches its kind's last number, every further call
 * returns empty and reports the exhaustion instead.
 */
#include "core/objects/RunningNumber.h"

#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/MessageBox.h"

#include <cstdio>

namespace korz
{

const RunningNumberKind SequenceNumber{"訊息序號", '\0', 5};
const RunningNumberKind QuoteNumber{"報價單號", 'Q', 4};
const RunningNumberKind TradeNumber{"交易單號", 'T', 4};
const RunningNumberKind InquiryNumber{"詢價單號", 'I', 4};

namespace
{
int lastNumber(int digits)
{
    // For example, 4 digits gives 9999, and 5 gives 99999.
    int last = 1;
    for (int i = 0; i < digits; ++i)
        last *= 10;
    return last - 1;
}

std::string numberText(const RunningNumberKind &kind, int n)
{
    // 16 bytes hold a letter, five digits and the terminator.
    char buf[16];
    if (kind.letter)
        std::snprintf(buf, sizeof buf, "%c%0*d", kind.letter, kind.digits, n);
    else
        std::snprintf(buf, sizeof buf, "%0*d", kind.digits, n);
    return buf;
}
} // namespace

std::string NextRunningNumber(int &counter, const RunningNumberKind &kind)
{
    const int last = lastNumber(kind.digits);
    // For example, a quote counter at 9999 yields empty, with the box showing "Q9999".
    if (counter >= last) {
        const QString text = QString::fromUtf8(kind.name) + QStringLiteral("已用完(") +
                             QString::fromStdString(numberText(kind, last)) +
                             QString::fromUtf8(")，本日無法再送出！");
        appLog(toBig5(text), 1);
        MessageBox(MsgKind::Error, text);
        return std::string();
    }
    // A negative counter restarts at 1. From 0 the first number is 1, for example "Q0001" or
    // "00001".
    counter = counter < 0 ? 1 : counter + 1;
    return numberText(kind, counter);
}

} // namespace korz
