#pragma once
// The client's one way to ask the dealer for a file to save or to read. Every
// such dialog starts in one folder, the dealer's folder for files (the
// environment sets it with the user: see TplixAP::GetExportsDir), never in
// the user folder, whose files travel as the profile archive at every logout
// and login. The folder is made when a dialog first starts there. Tests
// answer the dialogs with a handler, as they answer the boxes; the program
// installs the screen's dialogs at start (platform/widgets/ScreenFileDialogs),
// and without them every dialog is cancelled.
//
// A dialog belongs to the window that asks (its owner): closed for good
// while the dialog is open (a forced logout), it ends the dialog, and the
// name chosen counts for nothing (empty), so the window writes nothing.
#include <QString>
#include <functional>
#include <string>

class QObject;

namespace korz
{

struct FileDialogRequest {
    enum class Kind { Save, Open };
    Kind kind;
    std::string folder; // where it starts
    QString name;       // the file name it offers; empty for none
    QString filter;     // "csv (*.csv)"
    QObject *owner;     // the window that asks; null for none
};
// The chosen file's path; empty when cancelled.
using FileDialogHandler = std::function<QString(const FileDialogRequest &)>;

// Installs a handler that answers every dialog instead of the screen; returns
// the previous one (empty: the screen's).
FileDialogHandler setFileDialogHandler(FileDialogHandler handler);
FileDialogHandler setScreenFileDialogHandler(FileDialogHandler handler);

// Where every dialog starts (a folder ending with "/"); empty: the process's
// current folder.
void setFileDialogFolder(const std::string &folder);
const std::string &fileDialogFolder();

QString AskSaveFileName(QObject *owner, const QString &filter, const QString &name = {});
QString AskOpenFileName(QObject *owner, const QString &filter);

} // namespace korz
