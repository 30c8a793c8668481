#pragma once
// The quicksort of the coloured grid's rows or columns over positions, with
// the comparison and the exchange given by the caller (the grid's replaceable
// comparisons and its row or column swaps). The last element of a range is its
// pivot. Whatever the comparison answers, positions stay within From..To and
// the sort ends; ranges wait on a list instead of the call stack.
#include "components/grid/RoseGridTypes.h"

#include <functional>

namespace korz
{

// Compare(a, b): the relation of position a to position b. Wanted: the
// relation that puts a before b (rel_less ascending, rel_greater descending).
void QuickSortPositions(int From, int To, const std::function<t_relation(int a, int b)> &Compare,
                        t_relation Wanted, const std::function<void(int a, int b)> &Exchange);

} // namespace korz
