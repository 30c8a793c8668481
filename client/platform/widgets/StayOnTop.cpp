#include "platform/widgets/StayOnTop.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace korz
{

void StayOnTop::keep(QWidget *window)
{
    if (!window || window->findChild<StayOnTop *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    new StayOnTop(window);
}

bool StayOnTop::onTop(const QWidget *window)
{
    if (const QWindow *w = window->windowHandle())
        return w->flags() & Qt::WindowStaysOnTopHint;
    return window->windowFlags() & Qt::WindowStaysOnTopHint;
}

StayOnTop::StayOnTop(QWidget *window) : QObject(window), window_(window)
{
    window->installEventFilter(this);
}

bool StayOnTop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_) {
        if (event->type() == QEvent::WindowBlocked)
            setOnTop(false);
        else if (event->type() == QEvent::WindowUnblocked)
            setOnTop(true);
    }
    return QObject::eventFilter(watched, event);
}

void StayOnTop::setOnTop(bool on)
{
    Qt::WindowFlags flags = window_->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    // Told to the window system as it is: setWindowFlags would make the
    // window again, hidden, under the dialog that blocks it. Not made yet,
    // the flag goes with it when it is.
    window_->overrideWindowFlags(flags);
    if (QWindow *h = window_->windowHandle())
        h->setFlags(flags);
}

} // namespace korz
