#pragma once
// The message boxes on the screen: MessageBox shows a modal QMessageBox from
// here on. The program installs them at start; tests never do.

#include "platform/MessageBox.h"

#include <memory>

class QMessageBox;
class QWidget;

namespace korz
{

void installScreenMessageBoxes();

// The window a box belongs to: the modal dialog that is up, else the active
// window. The box stacks above it (a window manager keeps a box above the
// window it belongs to), so it never opens hidden behind a dialog.
QWidget *messageBoxOwner();
// The box for a request, owned by messageBoxOwner(), with the request's
// icon, caption, text and buttons.
std::unique_ptr<QMessageBox> makeMessageBox(const MessageBoxRequest &req);

} // namespace korz
