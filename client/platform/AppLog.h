#pragma once
// The client's log seam. Core code logs through appLog(); the message log window
// installs itself as the sink when it is created, tests install a recorder.
// Texts are Big5 bytes. Levels: 0 progress/information, 1 a failure or notice
// the user must see, 2 an error of the connection to the gateway.
#include <functional>
#include <string>

namespace korz
{

using LogSink = std::function<void(const std::string &text, int level)>;

void appLog(const std::string &text, int level = 0);

// Installs a sink and returns the one it replaces (empty: lines are dropped).
LogSink setLogSink(LogSink sink);

} // namespace korz
