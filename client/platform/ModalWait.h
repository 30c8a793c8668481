#pragma once
// Every nested event loop of the client runs inside a ModalWait: a box, a
// modal window, a file dialog, a drag, the logout's upload wait. Records keep
// arriving while one is open, and a forced logout closes the windows there.
//
// A window deleted there would be gone under the code that opened the loop,
// which goes on with it once the loop returns (its engine, its grid, Qt's own
// close and key handling). So while a wait is open, windows freed through
// freeLater() are only held; when the last wait ends they are deleted once
// the code that opened it has returned to the event loop, as deleteLater()
// does outside a wait. A window closed meanwhile is released at once (hidden,
// gone from the message table): only its memory stays.
//
// A wait may belong to a window, its owner (the window or any widget in it).
// When the owner is closed for good while the wait is open, the loop ends at
// once (a dialog rejected, a drag cancelled) and answers nothing: what the
// dealer chose there is for a window that no longer exists, which writes,
// sends and shows nothing for it. A wait opened for a window already closed
// ends before its loop starts.
//
// The loops themselves run only here and in platform/widgets/ModalLoops (the
// dialogs and the drag); the tests check the sources for any other. Qt's own
// widgets run a few of their own (the context menus of spin and date boxes,
// scroll bars and a child window's title bar; a drag of selected text): they
// guard their widget themselves and no code of the client runs after them,
// so a window closed under one is freed at once, as outside a wait.
#include <QObject>
#include <QPointer>
#include <functional>

class QEventLoop;

namespace korz
{

class ModalWait
{
  public:
    explicit ModalWait(QObject *owner = nullptr);
    ~ModalWait();
    ModalWait(const ModalWait &) = delete;
    ModalWait &operator=(const ModalWait &) = delete;

    // How the loop is ended from outside (its owner closed): a dialog
    // rejected, a drag cancelled. Called at most once.
    void setEnd(std::function<void()> end);
    // The loop is about to run: a step a test asked for with atNextLoop()
    // runs here, inside the wait, as records would arrive while it is open.
    // False when the wait has ended already: the loop must not start.
    bool start();
    // Runs the event loop until end() (returns at once when it has ended).
    void run();
    // Ends the loop: run() returns, or does not start.
    void end();
    bool ended() const { return ended_; }
    // Whether the owner was closed for good (or freed) while the wait was
    // open, or before it opened: what the loop answered counts for nothing.
    bool ownerClosed() const;

    // Whether a box, modal window, file dialog or other loop is open.
    static bool open();
    // Deletes the object (a window, a child window's frame) once the event
    // loop has it back and no wait is open. The window is closed for good:
    // the waits it owns end, and a wait opened for it later never starts.
    static void freeLater(QObject *object);
    // A modal window closed: the waits it owns (a file dialog it opened) end.
    static void endWaitsOf(QObject *window);
    // One pass of the event loop inside a wait of its own, for a wait that
    // polls (the logout's upload wait): what is pending is handled or, when
    // nothing is, the next event to come (what it waits for, posted from
    // another thread), waitMs at most.
    static void turn(int waitMs = 0);
    // Tests: runs act once, when the next loop starts (inside its wait), so a
    // test delivers what arrives while a loop is open without a screen.
    static void atNextLoop(std::function<void()> act);

  private:
    // Ends the waits whose owner is the window or lies in it; forGood: and
    // every wait opened for it later.
    static void closeWaitsOf(QObject *window, bool forGood);

    QPointer<QObject> owner_;
    bool hadOwner_;
    bool ownerClosed_ = false;
    bool ended_ = false;
    QEventLoop *loop_ = nullptr;
    std::function<void()> end_;
};

} // namespace korz
