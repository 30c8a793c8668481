#include "platform/widgets/MdiChildFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <algorithm>

namespace korz
{

MdiChildFit::MdiChildFit(QMdiSubWindow *frame) : QObject(frame)
{
    frame->installEventFilter(this);
}

QRect MdiChildFit::fitted(const QRect &frame, const QRect &area)
{
    const int w = std::min(frame.width(), area.width());
    const int h = std::min(frame.height(), area.height());
    const int x = std::max(area.left(), std::min(frame.x(), area.x() + area.width() - w));
    const int y = std::max(area.top(), std::min(frame.y(), area.y() + area.height() - h));
    return QRect(x, y, w, h);
}

void MdiChildFit::fit()
{
    fitPending_ = false;
    QMdiSubWindow *f = frame();
    if (!f || fitting_ || f->isHidden())
        return;
    if (f->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QWidget *view = f->parentWidget();
    if (!view || !view->isVisible() || view->rect().isEmpty())
        return; // an area not on the screen yet has nothing to fit into
    const QRect area = view->rect();
    const QRect target = fitted(f->geometry(), area);
    if (target == f->geometry())
        return;
    fitting_ = true;
    if (target.size() != f->size())
        f->resize(target.size());
    // A frame that cannot shrink as far (its contents' minimum) goes to the
    // area's left or top edge.
    f->move(fitted(QRect(target.topLeft(), f->size()), area).topLeft());
    fitting_ = false;
}

void MdiChildFit::fitLater()
{
    if (fitPending_ || fitting_)
        return;
    fitPending_ = true;
    QMetaObject::invokeMethod(this, &MdiChildFit::fit, Qt::QueuedConnection);
}

void MdiChildFit::userActs()
{
    // Keys that reach the frame itself move or size it (its system menu's
    // keyboard mode); the moves they make happen while the key is handled.
    if (userActing_)
        return;
    userActing_ = true;
    QMetaObject::invokeMethod(
        this, [this] { userActing_ = false; }, Qt::QueuedConnection);
}

QMdiSubWindow *MdiChildFit::frame() const
{
    // The frame owns the watcher and outlives it; but while the frame is being
    // destroyed it is no sub-window any more, yet its events still come: null.
    return qobject_cast<QMdiSubWindow *>(parent());
}

bool MdiChildFit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != parent())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        userActs();
        break;
    case QEvent::Show:
        // Placed by the area and sized by its form before it is seen.
        fit();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        // A held mouse button drags or sizes the frame: the user's place.
        if (!userActing_ && QGuiApplication::mouseButtons() == Qt::NoButton)
            fitLater();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korz
