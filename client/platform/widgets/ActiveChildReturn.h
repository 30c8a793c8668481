#pragma once
// The child window active in the main window and the control in it that has
// the keys, taken when made; giveBack() makes them active and focused again.
// A question answered No leaves the dealer where he was, whatever window the
// question brought forward or the box's closing activated (on a desktop the
// main window, activated again, gives the keys to its first control when the
// one that had them was an editor the box ended).
#include <QPointer>

class QMdiSubWindow;
class QWidget;

namespace korz
{

class ActiveChildReturn
{
  public:
    ActiveChildReturn();

    void giveBack() const;

  private:
    QPointer<QMdiSubWindow> child_;
    QPointer<QWidget> focus_;
};

} // namespace korz
