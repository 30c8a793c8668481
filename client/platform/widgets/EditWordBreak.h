#pragma once
// The words of the client's line edits are those of the platform's edit
// control: runs of non-blank characters. Qt's words stop at "." and ",", so
// a word gesture on "1.77" took only "77" or "1.", and a rate typed next kept
// the rest. One filter on the application gives every QLineEdit, wherever it
// is made (grid cell editors, amount boxes, combo and spin boxes), the same
// word for every gesture:
// - a double-click selects the run under the pointer; while its button is
//   held the selection keeps that run and grows by whole runs, and a slide
//   within the platform's double-click rectangle is no drag at all;
// - Ctrl+Left and Ctrl+Right, with or without Shift, stop at the starts of
//   runs, and Ctrl+Backspace and Ctrl+Delete delete up to them.
// The keys pass through the edit and whoever watches it as ever, so a window
// or a grid that takes one of them keeps it; only the edit's own word step
// is moved to the run's edge. Date editors keep their fields and password
// edits their hidden blanks.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class QKeyEvent;
class QLineEdit;
class QMouseEvent;

namespace korz
{

class EditWordBreak : public QObject
{
    Q_OBJECT
  public:
    // Installs the filter on the running application; later calls do nothing.
    static void install();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    explicit EditWordBreak(QObject *parent);

    bool doubleClick(QLineEdit *edit, QMouseEvent *mouse);
    bool dragFromRun(QLineEdit *edit, const QMouseEvent *mouse);
    bool wordKey(QObject *watched, QLineEdit *edit, QKeyEvent *key);
    // Hands the event to its receiver (and its parents) now.
    void deliver(QObject *receiver, QEvent *event);

    // The event being handed to its receiver, which this filter sees again.
    const QEvent *delivering_ = nullptr;
    // What a double-click selected, while its button is held.
    QPointer<QLineEdit> held_;
    QString heldText_;
    int heldFirst_ = 0, heldLast_ = 0;
    QPoint heldAt_;
};

} // namespace korz
