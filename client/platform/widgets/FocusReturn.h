#pragma once
// Gives the focus back after a modal window: the window that was active and
// its focus widget, when they are still shown and no other window took over.
// A window manager does this on a desktop; without one (Xvfb) nobody does,
// and the keys would reach no widget.
#include <QPointer>
#include <QWidget>

namespace korz
{

class FocusReturn
{
  public:
    FocusReturn();
    ~FocusReturn();
    FocusReturn(const FocusReturn &) = delete;
    FocusReturn &operator=(const FocusReturn &) = delete;

    // The modal window (it counts as gone once it closes).
    void setModal(const QWidget *modal) { modal_ = modal; }

  private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
    const QWidget *modal_ = nullptr;
};

} // namespace korz
