#pragma once
// Ctrl+F6 and Ctrl+Shift+F6, the platform's keys for the next and the
// previous child window (as Ctrl+Tab here): the children in the order they
// were opened, round, hidden or disabled ones passed over; with no child
// active, the first or the last. The keys are the main window's whatever
// control has them: they are taken before any control sees them, an open
// list included (a popup takes every key before the window's shortcuts,
// and a control may take any key for itself), close the main window's
// popups and then switch. Ctrl+F4, Ctrl+Tab and Ctrl+Shift+Tab, the
// child's and the area's own, typed at a popup close it and act as typed
// at the child.
#include <QObject>
#include <QPointer>

class QMdiArea;

namespace korz
{

class ChildWindowCycle : public QObject
{
    Q_OBJECT
  public:
    // Takes the two keys for the area's children.
    static void watch(QMdiArea *area);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    explicit ChildWindowCycle(QMdiArea *area);
    static void activateNext(QMdiArea *area, bool previous);

    QPointer<QMdiArea> area_;
};

} // namespace korz
