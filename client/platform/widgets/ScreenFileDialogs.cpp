#include "platform/widgets/ScreenFileDialogs.h"

#include "platform/FileDialog.h"
#include "platform/widgets/ScreenMessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace korz
{
namespace
{

QString showDialog(const FileDialogRequest &req)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QString();
    const QString folder = QFile::decodeName(req.folder.c_str());
    const QString start = req.name.isEmpty() ? folder : QDir(folder).filePath(req.name);
    return req.kind == FileDialogRequest::Kind::Save
               ? QFileDialog::getSaveFileName(messageBoxOwner(), QString(), start, req.filter)
               : QFileDialog::getOpenFileName(messageBoxOwner(), QString(), start, req.filter);
}

} // namespace

void installScreenFileDialogs()
{
    setScreenFileDialogHandler(showDialog);
}

} // namespace korz
