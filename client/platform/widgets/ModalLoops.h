#pragma once
// The loops of Qt's widgets that block in the code that opens them, each run
// inside a ModalWait (platform/ModalWait): a dialog's exec and a drag. The
// owner is the window the loop is for (or a widget in it); closed for good
// while the loop is open, it ends the loop, which then answers nothing.
#include <Qt>

class QDialog;
class QDrag;
class QObject;

namespace korz
{

// QDialog::exec; Rejected without showing it when the owner is closed, and
// when the owner closes while it is open.
int execDialog(QDialog &dialog, QObject *owner);

// QDrag::exec; IgnoreAction (nothing dropped) when the owner closes meanwhile.
Qt::DropAction execDrag(QDrag &drag, Qt::DropActions actions, QObject *owner);

} // namespace korz
