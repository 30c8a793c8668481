#pragma once
// The bond option desk's windows, handed to the main window's window table.

namespace korz
{

void registerBondOptionWindows();

} // namespace korz
