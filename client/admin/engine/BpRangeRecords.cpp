/*
 * Builds and reads the records of the quote range window: the header-only 0409 query, the entries
 * of a 0410 list, one firm's 16-byte entry and the 0407 that carries it, and the layout rows that
 * register every field by function code. RangeFieldNumber turns a company field into the number
 * that RangeEntry writes, and RangeSetRecord takes only an entry that RangeEntry made. Each
 * builder returns an empty string when its RecordWriter reports a failure, so callers test for
 * empty before sending.
 */
#include "admin/engine/BpRangeRecords.h"

#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"

#include <cstdio>

namespace korz
{

std::string RangeQueryRecord(const std::string &FormID, const std::string &hhmmss)
{
    RecordWriter w(kRangeQueryLength);
    w.text(HeaderField::FunCode, "0409");
    w.text(HeaderField::FormID, FormID);
    w.text(HeaderField::MsgTime, hhmmss);
    w.text(HeaderField::ErrorCode, "0000");
    // An empty result tells the caller that the writer failed, so nothing is sent.
    return w.ok() ? w.record() : std::string();
}

std::vector<std::string> RangeListEntries(const std::string &rec)
{
    std::vector<std::string> entries;
    long long n = 0;
    // A count that is not a number, or is negative, reads as 0, and the result is then empty
    // rather than an error.
    if (!RecordReader(rec).number(BpRangeField::Count, n) || n < 0)
        n = 0;
    const size_t first = size_t(kRangeListLength);
    // Only whole entries behind the 25-byte fixed part are counted. A 60-byte record holds
    // (60-25)/16 = 2 entries, and its 3 trailing bytes are dropped.
    const size_t present = rec.size() > first ? (rec.size() - first) / kRangeEntryLength : 0;
    if (size_t(n) > present)
        appLog(big5("報價範圍筆數超過資料[") + std::to_string(n) + ">" + std::to_string(present) +
                   "] " + rec,
               1);
    const size_t take = std::min(size_t(n), present);
    for (size_t i = 0; i < take; ++i)
        entries.push_back(rec.substr(first + i * kRangeEntryLength, kRangeEntryLength));
    return entries;
}

bool RangeFieldNumber(const std::string &field, int &out)
{
    const std::string t = trimText(field);
    if (t.empty()) {
        out = 0;
        return true;
    }
    // Four or more characters, a sign or a decimal point are refused. With at most three digits,
    // stoi stays within 0..999 and cannot overflow.
    if (t.size() > 3 || !IsAllDigits(t))
        return false;
    out = std::stoi(t);
    return true;
}

std::string RangeEntry(const std::string &firm, const std::array<int, kRangeProducts> &ranges)
{
    RecordWriter w(kRangeEntryLength);
    w.text(BpRangeField::ItemFirm, firm);
    for (int p = 0; p < kRangeProducts; ++p)
        w.digits(BpRangeField::ItemRanges[p], ranges[size_t(p)]);
    return w.ok() ? w.record() : std::string();
}

std::string RangeSetRecord(const std::string &FormID, const std::string &hhmmss,
                           const std::string &entry)
{
    // An entry of any other length is refused first, so each substr below finds its bytes.
    if (int(entry.size()) != kRangeEntryLength)
        return std::string();
    RecordWriter w(kRangeSetLength);
    w.text(HeaderField::FunCode, "0407");
    w.text(HeaderField::FormID, FormID);
    w.text(HeaderField::MsgTime, hhmmss);
    w.text(HeaderField::ErrorCode, "0000");
    // The entry's fields lie behind the header in the same order.
    w.text(BpRangeField::Firm, entry.substr(0, 4));
    // Product p starts at entry byte 4+3p. IRS, for example, starts at 7, which is ItemRanges'
    // 1-based position 8.
    for (int p = 0; p < kRangeProducts; ++p)
        w.text(BpRangeField::Ranges[p], entry.substr(size_t(4 + 3 * p), 3));
    return w.ok() ? w.record() : std::string();
}

LayoutRows BpRangeLayoutRows()
{
    using namespace BpRangeField;
    LayoutRows rows;
    // 0410 registers Count as a fixed field and the firm plus four ranges as its repeated entry.
    // 0408 is the header alone.
    rows.length("0409", kRangeQueryLength)
        .fields("0410", {Count})
        .items("0410", {ItemFirm, ItemRanges[0], ItemRanges[1], ItemRanges[2], ItemRanges[3]})
        .length("0410", kRangeListLength)
        .fields("0407", {Firm, Ranges[0], Ranges[1], Ranges[2], Ranges[3]})
        .length("0407", kRangeSetLength)
        .length("0408", kHeaderLength);
    return rows;
}

} // namespace korz
