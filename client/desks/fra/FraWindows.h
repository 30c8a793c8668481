#pragma once
// The FRA desk's windows, handed to the main window's window table.

namespace korz
{

void registerFraWindows();

} // namespace korz
