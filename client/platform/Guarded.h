#pragma once
// The error boundary of every handler the event loop calls (menu items,
// timers, window messages, posted calls): a failure is written to the message
// log at level 1 under the handler's name and never reaches the event loop.
#include <functional>
#include <string>

namespace korz
{

// Runs f; true when it ended without an exception.
bool guarded(const std::string &what, const std::function<void()> &f);

} // namespace korz
