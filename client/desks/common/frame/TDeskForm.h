#pragma once
// The base of every desk and administration window: a form with the desk
// window frame (engine/DeskFrame). It registers when the window sets itself
// up, hands WM_DISPATCHDATA to the window's command table, gives the
// activation, deactivation and close notices its FrameSpec names, and unregisters
// when the window really closes (also when it is freed without a close). It
// prints through the main window's print list and copies to the clipboard.
// A window that the main window's closing asks more of takes the role from
// core/main/ChildFormRoles.h, which comes with this header.
#include "core/main/ChildFormRoles.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "platform/widgets/Form.h"

#include <functional>
#include <string>
#include <vector>

class QMdiSubWindow;

namespace korz
{

class TDeskForm : public Form
{
    Q_OBJECT
  public:
    explicit TDeskForm(const FrameSpec &spec, Style style = Style::MDIChild,
                       QWidget *parent = nullptr);
    ~TDeskForm() override;

    DeskFrame &deskFrame() { return frame_; }
    // Tag := the registry tag, then the registration. False when the registry
    // refused the window: its creator frees it without showing it.
    bool InitForm();
    bool registered() const { return frame_.registered(); }

    std::intptr_t handleMessage(const WindowMessage &m) override;

    // Clears PrintList, fills it and asks the main window to print it.
    void PrintLines(const std::vector<std::string> &lines);
    // Rows of cells (Big5) joined by tabs, lines ended by CR LF, onto the
    // clipboard; the hourglass shows while the text is built.
    static void CopyRows(const std::vector<std::vector<std::string>> &rows);
    static std::string TabText(const std::vector<std::vector<std::string>> &rows);

    // Runs a change of the window's width that one of its caption-bar buttons
    // asked for, with the frame's right edge kept where it was: the buttons
    // stay under the pointer, so a second click undoes the first.
    void KeepingRightEdge(const std::function<void()> &change);

  protected:
    // Whether the window may close by its own rules; asked after the
    // question about typed work (HoldsUnsavedWork), which all windows share.
    virtual bool DeskFormCloseQuery() { return true; }
    // The window's own close rules; the frame's part (unregistering, the
    // close notice) follows when the action frees the window.
    virtual void DeskFormClose(CloseAction &action) { Q_UNUSED(action); }
    // Stops the window's timers before it leaves the registry.
    virtual void StopTimers() {}
    // The window became the active one, or stopped being it (after the notice).
    virtual void FormActivated(bool active) { Q_UNUSED(active); }
    bool FormCloseQuery() final;
    void FormClose(CloseAction &action) final;
    void changeEvent(QEvent *e) override;

  private:
    void activated(QMdiSubWindow *w);

    DeskFrame frame_;
    bool active_ = false;
};

// DeskFrame's main window is the application's main form.
void useMainFormForDesks();

} // namespace korz
