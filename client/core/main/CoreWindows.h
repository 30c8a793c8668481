#pragma once
// The core's own windows that the main menu opens, handed to the window table.

namespace korz
{

void registerCoreWindows();

} // namespace korz
