#pragma once
// The day's running numbers that records carry: the sequence number (five
// digits) and the quote, trade and inquiry numbers (a letter and four digits).
// A number is never widened, wrapped or given twice in a day: a counter that
// has reached its last number gives nothing more, and whoever asked sends
// nothing. Every window of every desk draws its numbers through here.
#include <string>

namespace korz
{

struct RunningNumberKind {
    const char *name; // the counter as the error box names it (UTF-8)
    char letter;      // '\0': digits only
    int digits;
};

extern const RunningNumberKind SequenceNumber; // 00001 .. 99999
extern const RunningNumberKind QuoteNumber;    // Q0001 .. Q9999
extern const RunningNumberKind TradeNumber;    // T0001 .. T9999
extern const RunningNumberKind InquiryNumber;  // I0001 .. I9999

// Adds one to the counter and gives the number's text. Empty when the
// counter already stands at (or past) its last number: the counter stays, an
// error box names the counter and a level-1 log line is written.
std::string NextRunningNumber(int &counter, const RunningNumberKind &kind);

} // namespace korz
