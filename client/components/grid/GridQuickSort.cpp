#include "components/grid/GridQuickSort.h"

#include <utility>
#include <vector>

namespace korz
{

void QuickSortPositions(int From, int To, const std::function<t_relation(int a, int b)> &Compare,
                        t_relation Wanted, const std::function<void(int a, int b)> &Exchange)
{
    // Ranges still to sort, the next one last: the left part of a partition
    // runs before its right part, as a recursive sort would do them.
    std::vector<std::pair<int, int>> ranges{{From, To}};
    while (!ranges.empty()) {
        const auto [L, R] = ranges.back();
        ranges.pop_back();
        if (R - L < 1)
            continue;
        int i = L, j = R - 1;
        // i stops at the pivot at the latest: an inconsistent comparison
        // could otherwise carry it past the range.
        while (i < R) {
            if (Compare(i, R) == Wanted) {
                ++i;
                continue;
            }
            while (j > L && Compare(R, j) == Wanted)
                --j;
            if (i >= j)
                break;
            Exchange(i, j);
            --j;
            ++i;
        }
        if (i != R)
            Exchange(i, R);
        ranges.push_back({i + 1, R});
        ranges.push_back({L, i - 1});
    }
}

} // namespace korz
