#pragma once
// The message boxes on the screen: MessageBox shows a modal QMessageBox from
// here on. The program installs them at start; tests never do.

namespace korz
{

void installScreenMessageBoxes();

} // namespace korz
