/*
 * Opens Qt's save or open file dialog with no caption, inside a ModalWait that lasts until the
 * chosen name is returned.
 */
#include "platform/widgets/FileDialogs.h"

#include "platform/ModalWait.h"

#include <QFileDialog>

namespace korz
{

QString askSaveFileName(QWidget *owner, const QString &folder, const QString &filter)
{
    const ModalWait wait;
    return QFileDialog::getSaveFileName(owner, QString(), folder, filter);
}

QString askOpenFileName(QWidget *owner, const QString &folder, const QString &filter)
{
    const ModalWait wait;
    return QFileDialog::getOpenFileName(owner, QString(), folder, filter);
}

} // namespace korz
