#include "platform/ModalWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QList>
#include <QTimer>
#include <utility>

namespace korz
{
namespace
{

QList<QPointer<QObject>> &held()
{
    static QList<QPointer<QObject>> objects;
    return objects;
}

// The waits open now, the oldest first.
QList<ModalWait *> &waits()
{
    static QList<ModalWait *> open;
    return open;
}

// Windows closed for good and not yet deleted.
QList<QPointer<QObject>> &closedWindows()
{
    static QList<QPointer<QObject>> windows;
    return windows;
}

std::function<void()> &nextLoop()
{
    static std::function<void()> act;
    return act;
}

bool inside(const QObject *object, const QObject *window)
{
    for (const QObject *o = object; o; o = o->parent())
        if (o == window)
            return true;
    return false;
}

bool inClosedWindow(const QObject *object)
{
    for (const QPointer<QObject> &w : closedWindows())
        if (w && inside(object, w))
            return true;
    return false;
}

} // namespace

ModalWait::ModalWait(QObject *owner) : owner_(owner), hadOwner_(owner != nullptr)
{
    waits().append(this);
    if (owner && inClosedWindow(owner)) {
        ownerClosed_ = true;
        ended_ = true;
    }
}

ModalWait::~ModalWait()
{
    waits().removeOne(this);
    if (!waits().isEmpty())
        return;
    closedWindows().removeAll(nullptr);
    // Posted from the code that opened the wait: deleted once it has returned.
    for (const QPointer<QObject> &o : std::exchange(held(), {}))
        if (o)
            o->deleteLater();
}

void ModalWait::setEnd(std::function<void()> end)
{
    end_ = std::move(end);
}

bool ModalWait::start()
{
    if (ended_)
        return false;
    if (std::function<void()> act = std::exchange(nextLoop(), {}))
        act();
    return !ended_;
}

void ModalWait::run()
{
    if (!start())
        return;
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
}

void ModalWait::end()
{
    if (ended_)
        return;
    ended_ = true;
    if (loop_)
        loop_->exit();
    if (std::function<void()> end = std::exchange(end_, {}))
        end();
}

bool ModalWait::ownerClosed() const
{
    return ownerClosed_ || (hadOwner_ && !owner_);
}

bool ModalWait::open()
{
    return !waits().isEmpty();
}

void ModalWait::closeWaitsOf(QObject *window, bool forGood)
{
    if (forGood) {
        closedWindows().removeAll(nullptr);
        if (!closedWindows().contains(window))
            closedWindows().append(window);
    }
    // Ending one may not open or close another, but the list is read as it was.
    for (ModalWait *w : QList<ModalWait *>(waits()))
        if (w->owner_ && inside(w->owner_, window) && waits().contains(w)) {
            w->ownerClosed_ = true;
            w->end();
        }
}

void ModalWait::freeLater(QObject *object)
{
    if (!object)
        return;
    closeWaitsOf(object, true);
    if (!open())
        object->deleteLater();
    else if (!held().contains(object))
        held().append(object);
}

void ModalWait::endWaitsOf(QObject *window)
{
    if (window)
        closeWaitsOf(window, false);
}

void ModalWait::turn(int waitMs)
{
    const ModalWait wait;
    if (waitMs <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    // What is pending, else the next event to come; the timer bounds the
    // wait, its own event ending it when nothing else came.
    QTimer bound;
    bound.setSingleShot(true);
    bound.start(waitMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void ModalWait::atNextLoop(std::function<void()> act)
{
    nextLoop() = std::move(act);
}

} // namespace korz
