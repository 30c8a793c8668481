/*
 * Runs a dialog or a drag inside a ModalWait whose end action rejects the dialog or cancels the
 * drag. When the owner closes meanwhile, the loop's own result is dropped.
 */
#include "platform/widgets/ModalLoops.h"

#include "platform/ModalWait.h"

#include <QDialog>
#include <QDrag>
#include <QPointer>

namespace korz
{

int execDialog(QDialog &dialog, QObject *owner)
{
    ModalWait wait(owner);
    // A QPointer, so the end action does nothing once the dialog is gone.
    const QPointer<QDialog> d(&dialog);
    wait.setEnd([d] {
        if (d)
            d->reject();
    });
    if (!wait.start())
        return QDialog::Rejected;
    const int result = dialog.exec();
    return wait.ownerClosed() ? int(QDialog::Rejected) : result;
}

Qt::DropAction execDrag(QDrag &drag, Qt::DropActions actions, QObject *owner)
{
    ModalWait wait(owner);
    wait.setEnd([] { QDrag::cancel(); });
    if (!wait.start())
        return Qt::IgnoreAction;
    const Qt::DropAction done = drag.exec(actions);
    return wait.ownerClosed() ? Qt::IgnoreAction : done;
}

} // namespace korz
