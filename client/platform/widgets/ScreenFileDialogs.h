#pragma once
// The file dialogs on the screen: AskSaveFileName and AskOpenFileName show a
// modal QFileDialog from here on. The program installs them at start; tests
// never do.

namespace korz
{

void installScreenFileDialogs();

} // namespace korz
