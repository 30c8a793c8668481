#pragma once
// The bond forward desk's windows, handed to the main window's window table.

namespace korz
{

void registerBondForwardWindows();

} // namespace korz
