#pragma once
// How the sortable grid compares and classifies cell texts (Big5 bytes). No
// widget here, so the orders are tested on their own.
//
// Conversions follow the client's regional settings: "." decimal point,
// dates year first ("2026/12/14" or "2026-12-14"), times "hh:nn[:ss]".
#include "components/sortgrid/SortGridTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace korz
{

bool SortTextToFloat(const std::string &text, double &value);
// Days since 1899-12-30 plus the fraction of the day; a time alone is day 0.
bool SortTextToDateTime(const std::string &text, double &value);
// Fraction of the day.
bool SortTextToTime(const std::string &text, double &value);

// Unsigned bytes; a beginning of the other text comes first.
int CompareSortBytes(const std::string &a, const std::string &b);
// Texts such as A12-3 against A12-10: -1, 0 or 1. An empty text comes before
// any other and equals another empty one, so the order stays consistent.
int CompareNumericExtended(const std::string &a, const std::string &b);
// One key's comparison of two texts under a style (case folding included);
// direction and position are the caller's. ssCustom without a routine and
// ssAutomatic, ssNormal compare bytes.
int CompareSortTexts(const std::string &a, const std::string &b, TSortStyle style,
                     bool caseSensitive, const TSortCompare &custom);
// The style every text fits: numbers, else date and time, else time, else
// normal. An empty text fits none; no texts at all gives ssNumeric.
TSortStyle DetectSortStyleOf(const std::vector<std::string> &texts);

// A stable merge sort of 0 .. n-1 that stays in bounds and ends whatever the
// comparison answers (it is only asked whether b must go before a).
std::vector<int> StableSortIndexes(int n, const std::function<int(int a, int b)> &compare);

} // namespace korz
