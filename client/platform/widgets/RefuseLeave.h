#pragma once
// A field whose check refuses its value as the focus leaves it keeps the
// focus, as the platform's edit controls do when their exit handler takes
// it back; and the mouse press that took the focus away is cancelled with
// its release, as the platform's buttons give up a press when they lose the
// focus before it is released: the button pressed is not clicked, so nothing
// acts on the refused value. Every leave check of the client that refuses
// calls it.
class QWidget;

namespace korz
{

// Called by the field's leave check (in its focus-out handling, before the
// press that moved the focus reaches its widget). The focus goes back to the
// field once the focus change under way has ended.
void RefuseLeave(QWidget *field);

} // namespace korz
