#pragma once
// The IRS desk's windows, handed to the main window's window table.

namespace korz
{

void registerIrsWindows();

} // namespace korz
