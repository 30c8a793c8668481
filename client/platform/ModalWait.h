#pragma once
// A box, a modal window or a file dialog runs the event loop inside the code
// that opened it, and records keep arriving meanwhile: a forced logout closes
// the windows. A window deleted there would be gone under that code, which
// goes on with it once the box returns (its engine, its grid, Qt's own close
// and key handling). So while a wait is open, windows freed through
// freeLater() are only held; when the last wait ends they are deleted once
// the code that opened it has returned to the event loop, as deleteLater()
// does outside a wait. A window closed meanwhile is released at once (hidden,
// gone from the message table): only its memory stays.
class QObject;

namespace korz
{

class ModalWait
{
  public:
    ModalWait();
    ~ModalWait();
    ModalWait(const ModalWait &) = delete;
    ModalWait &operator=(const ModalWait &) = delete;

    // Whether a box, modal window or file dialog is open.
    static bool open();
    // Deletes the object (a window, a child window's frame) once the event
    // loop has it back and no wait is open.
    static void freeLater(QObject *object);
};

} // namespace korz
