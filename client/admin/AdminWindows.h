#pragma once
// The administration, query and tool windows, handed to the main window's window table.

namespace korz
{

void registerAdminWindows();

} // namespace korz
