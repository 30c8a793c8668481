#include "desks/common/engine/QuoteProfile.h"

namespace korz
{

int QuoteProfile::partyColumn() const
{
    for (int c = 0; c < columnCount(); ++c)
        if (columns[size_t(c)].role == QuoteRole::Party)
            return c;
    return -1;
}

std::vector<int> QuoteProfile::keyColumns() const
{
    std::vector<int> keys;
    for (int c = 0; c < columnCount(); ++c)
        if (columns[size_t(c)].role == QuoteRole::Key)
            keys.push_back(c);
    keys.push_back(partyColumn());
    return keys;
}

bool QuoteProfile::isSideColumn(int column) const
{
    return column >= 0 && column < columnCount() && columns[size_t(column)].side >= 0;
}

int QuoteProfile::sideOf(int column) const
{
    return column >= 0 && column < columnCount() ? columns[size_t(column)].side : -1;
}

QuoteRole QuoteProfile::roleOf(int column) const
{
    return columns[size_t(column)].role;
}

} // namespace korz
