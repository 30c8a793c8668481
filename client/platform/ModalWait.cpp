#include "platform/ModalWait.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <utility>

namespace korz
{
namespace
{

int g_open = 0;

QList<QPointer<QObject>> &held()
{
    static QList<QPointer<QObject>> objects;
    return objects;
}

} // namespace

ModalWait::ModalWait()
{
    ++g_open;
}

ModalWait::~ModalWait()
{
    if (--g_open > 0)
        return;
    // Posted from the code that opened the wait: deleted once it has returned.
    for (const QPointer<QObject> &o : std::exchange(held(), {}))
        if (o)
            o->deleteLater();
}

bool ModalWait::open()
{
    return g_open > 0;
}

void ModalWait::freeLater(QObject *object)
{
    if (!object)
        return;
    if (!open())
        object->deleteLater();
    else if (!held().contains(object))
        held().append(object);
}

} // namespace korz
