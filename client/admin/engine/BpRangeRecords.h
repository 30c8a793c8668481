#pragma once
// The records of the quote range window: the company range query 0409, its
// list 0410 (a count and one 16-byte entry per firm), the set 0407 of one
// firm's four ranges and its reply 0408.
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/common/frame/engine/RecordKit.h"

#include <array>
#include <string>
#include <vector>

namespace korz
{

// FRA, IRS, bond forward, bond option: the order of every range field.
constexpr int kRangeProducts = 4;
using RangeTexts = std::array<std::string, kRangeProducts>;

namespace BpRangeField
{
constexpr RecordField Count{"GroupCount", 23, 3}; // 0410
constexpr RecordField Firm{"BrokerID", 23, 4};    // 0407
constexpr RecordField Ranges[kRangeProducts] = {{"FraCompanyRange", 27, 3},
                                                {"IrsCompanyRange", 30, 3},
                                                {"ForCompanyRange", 33, 3},
                                                {"OptCompanyRange", 36, 3}};
// One entry of 0410, from its first byte.
constexpr RecordField ItemFirm{"ContraBroker", 1, 4};
constexpr RecordField ItemRanges[kRangeProducts] = {{"FraCompanyRange", 5, 3},
                                                    {"IrsCompanyRange", 8, 3},
                                                    {"ForCompanyRange", 11, 3},
                                                    {"OptCompanyRange", 14, 3}};
} // namespace BpRangeField

constexpr int kRangeQueryLength = 22; // 0409
constexpr int kRangeListLength = 25;  // 0410 without its entries
constexpr int kRangeEntryLength = 16;
constexpr int kRangeSetLength = 38; // 0407

// The 0409 query: the header alone.
std::string RangeQueryRecord(const std::string &FormID, const std::string &hhmmss);

// The entries of a 0410: n at 23-25 (0 when it is no number), then n entries
// of 16 bytes. Only the entries the record holds are taken: a count larger
// than what follows is logged (level 1) and never read past the record's end.
std::vector<std::string> RangeListEntries(const std::string &rec);

// A company field's number as sent: empty is 0; false for anything that is
// not a whole number from 0 to 999.
bool RangeFieldNumber(const std::string &field, int &out);
// The entry of one firm as 0407 carries it and 0410 lists it: the firm code
// (4 bytes) and the four ranges as "%3.3d". Empty when the firm code is
// longer than 4 bytes or a range lies outside 0..999.
std::string RangeEntry(const std::string &firm, const std::array<int, kRangeProducts> &ranges);
// The 0407 of an entry made by RangeEntry.
std::string RangeSetRecord(const std::string &FormID, const std::string &hhmmss,
                           const std::string &entry);

// Every record field of the quote range window, by function code.
LayoutRows BpRangeLayoutRows();

} // namespace korz
