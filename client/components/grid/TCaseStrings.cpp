/*
 * Keeps the pick list's copy in one order and searches it. Compare orders by unsigned byte values,
 * then by length, and flips the result for a descending list. Sort, Find, IndexOf and Add all
 * depend on that single order, which is why SetAscending sorts again at once. FindPrefix uses its
 * own comparison over the shorter length, so an item that begins S and an item that S begins both
 * count as a match.
 */
#include "components/grid/TCaseStrings.h"

#include <algorithm>
#include <cctype>

namespace korz
{

namespace
{

// Compares the first n bytes as unsigned values. A position past a string's end reads as byte 0,
// so "ab" against "abc" with n=3 compares 0 with 'c' and returns -1.
int compareBytes(const std::string &a, const std::string &b, size_t n, bool caseSensitive)
{
    for (size_t i = 0; i < n; ++i) {
        int x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
        int y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
        if (!caseSensitive) {
            x = std::tolower(x);
            y = std::tolower(y);
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace

void TCaseStrings::SetAscending(bool v)
{
    if (ascending_ == v)
        return;
    ascending_ = v;
    if (sorted_)
        Sort();
}

void TCaseStrings::SetSorted(bool v)
{
    if (v && !sorted_)
        Sort();
    sorted_ = v;
}

int TCaseStrings::Compare(const std::string &a, const std::string &b) const
{
    const int c = compareBytes(a, b, std::max(a.size(), b.size()), true);
    // Equal bytes over the longer length can still leave the lengths different when the longer
    // string ends in zero bytes. In that case the shorter string comes first.
    const int r = c != 0 ? c : (a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1));
    return ascending_ ? r : -r;
}

void TCaseStrings::Sort()
{
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item &a, const Item &b) { return Compare(a.Text, b.Text) < 0; });
}

bool TCaseStrings::Find(const std::string &S, int &Index) const
{
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        // A match does not stop the search; the upper bound moves left. So Index ends on the first
        // of several equal items: with a,b,b,c and S=b, mid=1 matches, then mid=0 gives a<b, and
        // Index is 1.
        const int c = Compare(items_[size_t(mid)].Text, S);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0)
                found = true; // go on to the first of the equal items
        }
    }
    Index = lo;
    return found;
}

int TCaseStrings::IndexOf(const std::string &S) const
{
    // Only a sorted list can use the binary search. Otherwise every item is checked in turn for an
    // exact byte match.
    if (sorted_) {
        int i = 0;
        return Find(S, i) ? i : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (items_[size_t(i)].Text == S)
            return i;
    return -1;
}

int TCaseStrings::Add(const std::string &S, int Object)
{
    int i = Count();
    // In a sorted list, Find gives the position of the first equal item, so a new duplicate goes
    // in ahead of the older ones. An unsorted list appends it.
    if (sorted_)
        Find(S, i);
    items_.insert(items_.begin() + i, Item{S, Object});
    return i;
}

int FindPrefix(TCaseStrings *List, const std::string &S, bool CaseSensitive)
{
    // Only an empty list gives -1. Once the loop narrows the range to two items without a match,
    // it returns lo, the nearest item.
    if (!List || List->Count() == 0)
        return -1;
    if (!List->Sorted())
        List->SetSorted(true);
    const int sign = List->Ascending() ? 1 : -1;
    // Compares over the shorter length: equal when one begins the other.
    auto cmp = [&](int i) {
        const std::string &t = (*List)[i].Text;
        return sign * compareBytes(t, S, std::min(t.size(), S.size()), CaseSensitive);
    };
    int lo = 0, hi = List->Count() - 1;
    for (;;) {
        if (cmp(lo) == 0)
            return lo;
        if (cmp(hi) == 0)
            return hi;
        if (hi - lo <= 1)
            return lo;
        const int mid = (lo + hi) / 2;
        // An item at or before S in the list's direction keeps mid as the lower bound, so lo and
        // hi stay on either side of S.
        if (cmp(mid) <= 0)
            lo = mid;
        else
            hi = mid;
    }
}

} // namespace korz
