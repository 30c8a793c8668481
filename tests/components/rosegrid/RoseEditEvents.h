#pragma once
// Records the names of a coloured grid's edit events as "name col,row".
#include "components/rosegrid/TRoseColoredGrid.h"

#include <string>
#include <vector>

namespace korz
{

inline void RecordEditEvents(TRoseColoredGrid &grid, std::vector<std::string> &events)
{
    auto note = [&events](const char *name) {
        return [&events, name](TMyCustomGrid *, int c, int r) {
            events.push_back(std::string(name) + " " + std::to_string(c) + "," + std::to_string(r));
        };
    };
    grid.OnBeforeEdit = note("before");
    grid.OnAfterEdit = note("after");
    grid.OnCancelEdit = note("cancel");
}

} // namespace korz
