// The rule of every table korzgw keeps (its users, trader and dealer quotas,
// suspended lists, company ranges): a change is made on a copy of what
// memory holds, every file it touches is written durably, together, and only
// then does memory take the copy. A write that fails leaves memory as the
// files are (nothing half-applied that a later write would make durable) and
// the change is answered with its table's refusal; one that fails after a
// file was replaced tears the store, and korzgw stops before the answer
// leaves (tornStore()).
#ifndef KORZGW_KEPTCHANGE_H
#define KORZGW_KEPTCHANGE_H

#include "stores/GatewayIo.h"

#include <string>
#include <utility>
#include <vector>

namespace korzgw
{

// Writes the files (then sets the asides aside) and only then makes state
// the next one: false with the reason, state untouched, when not every file
// could be written.
template <class State>
bool keepChange(State &state, State next, const std::vector<FileReplacement> &files,
                std::string &error, const std::vector<FileAside> &asides = {})
{
    if (!replaceFilesDurably(files, error, asides))
        return false;
    state = std::move(next);
    return true;
}

} // namespace korzgw

#endif
