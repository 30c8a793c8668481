/*
 * Shows a modal QFileDialog for a FileDialogRequest and returns the chosen path. It returns an
 * empty string when there is no widget application or the dialog is not accepted.
 */
#include "platform/widgets/ScreenFileDialogs.h"

#include "platform/FileDialog.h"
#include "platform/widgets/ModalLoops.h"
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
    // A QCoreApplication without widgets cannot show a dialog, so the answer is empty at once.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QString();
    const QString folder = QFile::decodeName(req.folder.c_str());
    // With folder "data" and name "a.csv", the dialog starts at "data/a.csv".
    const QString start = req.name.isEmpty() ? folder : QDir(folder).filePath(req.name);
    QFileDialog dialog(messageBoxOwner(), QString(), start, req.filter);
    if (req.kind == FileDialogRequest::Kind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // Its window closed meanwhile (a forced logout), the dialog goes with it.
    if (execDialog(dialog, req.owner) != QDialog::Accepted)
        return QString();
    // value(0) yields an empty string if no file was selected.
    return dialog.selectedFiles().value(0);
}

} // namespace

void installScreenFileDialogs()
{
    setScreenFileDialogHandler(showDialog);
}

} // namespace korz
