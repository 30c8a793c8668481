/*
 * Records how many of the set's columns are shown and changes the button's state only when all of
 * them or none of them are shown.
 */
#include "desks/common/engine/ColumnSetButton.h"

namespace korz
{

bool ColumnSetButton::count(int shown, int size)
{
    counter = shown;
    if (shown != size && shown != 0)
        return false;
    Tag = shown == size ? 0 : 1;
    Down = Tag == 1;
    return true;
}

} // namespace korz
