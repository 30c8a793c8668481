#pragma once
// Free helpers every window uses to build and cut fixed-width host records and
// to split delimited texts. Texts are Big5 byte strings: every length, width
// and position counts bytes (positions from 1), and padding or cutting may
// split a double-byte character; record layouts depend on exactly that.
#include <QTime>
#include <string>
#include <vector>

namespace korz
{

// Shorter than len: fill bytes in front; otherwise the first len bytes (the
// tail is cut). len <= 0 gives an empty text.
std::string PadLeft(const std::string &s, int len, char fill);
// Shorter than len: fill bytes appended; otherwise the first len bytes.
std::string PadRight(const std::string &s, int len, char fill);
// Integer part zero-padded in front (or cut to its first intLen bytes), ".",
// fraction zero-filled (or cut) to fracLen; the point is always there.
// A negative width gives an empty text.
std::string FormatDecimal(const std::string &s, int intLen, int fracLen);
// A number with exactly `decimals` fraction digits ("%.*f").
std::string FormatFixed(double v, int decimals);
// The first four bytes of a record of at least 22 bytes; "0000" and a
// level-1 log line for a shorter one.
std::string GetFunCode(const std::string &rec);
// The client's time of day (its clock, set to the host's) as "hhmmss".
std::string NowHHMMSS();
std::string NowHHMMSS(const QTime &time);
// True when every byte is "0".."9" (also for an empty text).
bool IsAllDigits(const std::string &s);
// The last n bytes; all of s when n >= its length; empty when n <= 0.
std::string RightStr(const std::string &s, int n);
// Position (from 1) of the first sub that begins at or after start (from 1);
// 0 when there is none or sub is empty.
int PosFrom(int start, const std::string &s, const std::string &sub);
// Index of the first line holding sub; -1 when none does, sub is empty or
// there is no list.
int IndexOfText(const std::vector<std::string> *list, const std::string &sub);
int IndexOfText(const std::vector<std::string> &list, const std::string &sub);

// The capacity callers give the item arrays of the splits.
constexpr int kSplitCapacity = 501;

// Splits at delim into trimmed items; count is the index of the last item
// (items - 1). A text without delim (or an empty delim) is one item, a
// trailing delim gives a last empty item. At most `capacity` items are kept;
// the split stops there.
void SplitStr(const std::string &s, int &count, const std::string &delim,
              std::vector<std::string> &items, int capacity = kSplitCapacity);
// Splits at delim into untrimmed fields; count is the number of fields. An
// empty text has none and a trailing delim adds none. At most `capacity`.
void SplitFields(const std::string &s, int &count, const std::string &delim,
                 std::vector<std::string> &items, int capacity = kSplitCapacity);
// out := the bytes of s between the first `open` and the first `close` (both
// searched from the start of s); empty when either is missing or `close`
// comes first. Takes "3" out of a caption "...(3)".
void TextBetween(const std::string &open, const std::string &close, const std::string &s,
                 std::string &out);

// Deletes every item of a list of owned pointers, last first, and empties the
// list. False for no list or when a deletion fails.
template <class List> bool FreeListItems(List *list)
{
    if (!list)
        return false;
    try {
        for (auto i = list->size(); i > 0; --i) {
            auto item = (*list)[i - 1];
            (*list)[i - 1] = nullptr;
            delete item;
        }
        list->clear();
        return true;
    } catch (...) {
        list->clear();
        return false;
    }
}

} // namespace korz
