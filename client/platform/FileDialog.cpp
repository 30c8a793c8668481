#include "platform/FileDialog.h"

#include "platform/ModalWait.h"

#include <QDir>
#include <QFile>
#include <utility>

namespace korz
{
namespace
{

FileDialogHandler &dialogHandler()
{
    static FileDialogHandler h;
    return h;
}

FileDialogHandler &screenDialogHandler()
{
    static FileDialogHandler h;
    return h;
}

std::string &dialogFolder()
{
    static std::string f;
    return f;
}

QString ask(FileDialogRequest::Kind kind, QObject *owner, const QString &filter,
            const QString &name)
{
    const FileDialogRequest req{kind, dialogFolder(), name, filter, owner};
    if (!req.folder.empty())
        QDir().mkpath(QFile::decodeName(req.folder.c_str()));
    // The dialog runs the event loop: a window closed meanwhile, its owner
    // included, is freed only once the caller is done with the name; for an
    // owner closed for good the name counts for nothing.
    ModalWait wait(owner);
    if (!wait.start())
        return QString();
    const FileDialogHandler &handler = dialogHandler() ? dialogHandler() : screenDialogHandler();
    const QString chosen = handler ? handler(req) : QString();
    return wait.ownerClosed() ? QString() : chosen;
}

} // namespace

FileDialogHandler setFileDialogHandler(FileDialogHandler h)
{
    std::swap(dialogHandler(), h);
    return h;
}

FileDialogHandler setScreenFileDialogHandler(FileDialogHandler h)
{
    std::swap(screenDialogHandler(), h);
    return h;
}

void setFileDialogFolder(const std::string &f)
{
    dialogFolder() = f;
}

const std::string &fileDialogFolder()
{
    return dialogFolder();
}

QString AskSaveFileName(QObject *owner, const QString &filter, const QString &name)
{
    return ask(FileDialogRequest::Kind::Save, owner, filter, name);
}

QString AskOpenFileName(QObject *owner, const QString &filter)
{
    return ask(FileDialogRequest::Kind::Open, owner, filter, QString());
}

} // namespace korz
