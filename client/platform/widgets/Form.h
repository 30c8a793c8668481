#pragma once
// Base class of the client's windows, with the class library's form rules:
// Tag, caption, window state, modal result, close query and close actions.
// An MDI child lives in the main window's MDI area (setMdiArea); without an area
// (some tests) it is a top-level window. Every form has a window handle and
// receives window messages through handleMessage().
#include "platform/MessageBox.h"
#include "platform/WindowHandles.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QMdiArea;
class QMdiSubWindow;

namespace korz
{

class ModalWait;

class Form : public QWidget, public MessageReceiver
{
    Q_OBJECT
  public:
    enum class Style { Normal, MDIChild };
    enum class State { Normal, Minimized, Maximized };
    // What closing does: nothing, hide, minimise, or free the form.
    enum class CloseAction { None, Hide, Free, Minimize };

    explicit Form(Style style = Style::Normal, QWidget *parent = nullptr);
    ~Form() override;

    Style FormStyle() const { return style_; }
    int Tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    QString Caption() const { return windowTitle(); }
    void setCaption(const QString &caption) { setWindowTitle(caption); }

    State WindowState() const;
    void setWindowState(State s);

    // Shown and not hidden by closing; independent of whether a parent is visible.
    bool Visible() const;
    // A window of its own that nobody placed opens over its owner (the
    // parent's window, else the active one, the main window's active child
    // counted); it is moved onto its screen where it would stick out, also
    // when it grows later.
    void Show();
    void Hide();
    void BringToFront();

    // Runs the close: while modal it sets the modal result Cancel; otherwise
    // FormCloseQuery, then FormClose with the default action, then the action.
    // Closing the main form ends the program.
    void Close();
    // The frame the user sees: the MDI sub-window of a child, else the form.
    QWidget *frame() const;
    // The border icons of an MDI child's frame: true, the system menu alone
    // (its close button, no minimise or maximise button); false, all of them.
    // Taken when the frame is made, at the first Show.
    void setSystemMenuOnly(bool on) { systemMenuOnly_ = on; }
    // Grows the frame until the form's layout has at least its minimum size,
    // so that texts shown since it was placed are never drawn cut; it never
    // shrinks.
    void fitFrameToContents();
    // The most room the form has: for an MDI child the main window's MDI
    // area less its frame's border and caption (unlimited until its first
    // show frames it), else the available part of its screen less the
    // window manager's frame. A window sized to its contents (a grid's
    // columns) is never made larger; its contents scroll.
    QSize room() const;

    // Modal use: ShowModal returns once ModalResult is set (not None) and the
    // form agreed to close; setting it to None keeps the form open. Its loop
    // is a ModalWait owned by the form's parent: the parent closed for good
    // (a forced logout), it ends at once with Cancel and closes nothing more.
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    void setModalResult(int mr);
    bool isModal() const { return modalWait_ != nullptr; }
    // Whether the form was closed for good (or freed): code of it still
    // running after a box or a loop under which a logout closed it does
    // nothing more.
    static bool closedForGood(const QPointer<Form> &form);

    // The main window's MDI area and the main form (Close ends the program).
    // The area takes Ctrl+F6 and Ctrl+Shift+F6 to cycle its children
    // (ChildWindowCycle), and the popups of its children close as a child
    // stops being active (WindowPopups).
    static void setMdiArea(QMdiArea *area);
    static QMdiArea *mdiArea();
    static void setMainForm(Form *form);
    static Form *mainForm();
    // The MDI children in creation order.
    static QList<Form *> mdiChildren();
    // The window the dealer sees a control in: the child window it lies in
    // (the form inside the frame; the frame's own caption and border belong
    // to the main window), else its top-level window. Keys gone to another
    // window leave a control as it was: the keys come back to it.
    static QWidget *windowOf(QWidget *control);
    // Whether a child's frame holds a window the dealer can see and type
    // into: the frame shown (a minimised one counts: its icon is seen), the
    // form not hidden inside it but by its minimising, and enabled.
    static bool usable(const QMdiSubWindow *sub);
    // The child becomes the active one and, unless minimised, takes the keys.
    static void activate(QMdiSubWindow *sub);

    // The form's Default and Cancel buttons: Enter that no control of the form
    // took presses the default button (a focused push button takes Enter
    // itself), Esc presses the cancel button; a disabled or hidden one ignores it.
    void setDefaultButton(QAbstractButton *button) { defaultButton_ = button; }
    void setCancelButton(QAbstractButton *button) { cancelButton_ = button; }

    // Default: WM_BRINGTOFRONT restores and raises the form; 0 for the rest.
    std::intptr_t handleMessage(const WindowMessage &m) override;

  protected:
    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose(CloseAction &action) { Q_UNUSED(action); }

    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

  private:
    void ensureFrame();
    void keepOnScreen();
    void placeOverOwner();
    // The keys go to the form's focused control (the one that had them),
    // else the nearest around it that takes them, else its first.
    void takeFocus();
    // takeFocus once the child, restored or activated, is shown and active.
    void keysBackLater();
    void release();
    // Gone from sight, disabled or minimised while active, the child hands
    // the keys to the child active before it that is shown, enabled and not
    // minimised; else, when toMinimised, to a minimised one.
    void handOnTheKeys(bool toMinimised);
    CloseAction defaultCloseAction() const;

    Style style_;
    int tag_ = 0;
    int modalResult_ = mrNone;
    ModalWait *modalWait_ = nullptr;
    QPointer<QMdiSubWindow> sub_;
    QPointer<QAbstractButton> defaultButton_;
    QPointer<QAbstractButton> cancelButton_;
    bool releasing_ = false;
    bool systemMenuOnly_ = false;
    // Watches the shown window until the window manager has framed it.
    QPointer<QObject> framing_;
    // The control of a child that had the keys last: Qt forgets it once the
    // child's contents are hidden (minimised, hidden), and on a restore that
    // activates the child it looks for it before the contents are shown.
    QPointer<QWidget> hadKeys_;
};

} // namespace korz
