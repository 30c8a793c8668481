#include "platform/widgets/RefuseLeave.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace korz
{
namespace
{

// Swallows what remains of the mouse click that moved the focus (its press,
// which reaches its widget after the focus has moved, a double click, the
// moves and the release) for every widget but the field, until no button is
// down.
class ClickCancel : public QObject
{
  public:
    explicit ClickCancel(QWidget *field) : field_(field) { qApp->installEventFilter(this); }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            break;
        default:
            return false;
        }
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w)
            return false; // the window's own delivery, before the widget's
        // A move with no button down means the release went elsewhere (the
        // pointer let go outside the program): the click is over, and this
        // move is the dealer's own.
        if (event->type() == QEvent::MouseMove &&
            static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton) {
            end();
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
            end();
        return !(field_ && (w == field_ || field_->isAncestorOf(w)));
    }

  private:
    void end()
    {
        qApp->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> field_;
};

} // namespace

void RefuseLeave(QWidget *field)
{
    if (!field)
        return;
    // A focus that left by a key has no click to cancel.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        new ClickCancel(field);
    QMetaObject::invokeMethod(
        field,
        [f = QPointer<QWidget>(field)] {
            if (f)
                f->setFocus();
        },
        Qt::QueuedConnection);
}

} // namespace korz
