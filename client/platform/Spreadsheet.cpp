#include "platform/Spreadsheet.h"

#include "platform/AppFolders.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace korz
{
namespace
{
SpreadsheetLauncher &installed()
{
    static SpreadsheetLauncher l;
    return l;
}

SpreadsheetLauncher &folderLauncher()
{
    static SpreadsheetLauncher l;
    return l;
}

bool startCommand(const std::string &command, const std::string &path)
{
    QStringList parts = QProcess::splitCommand(QString::fromStdString(command));
    if (parts.isEmpty())
        return false;
    const QString program = parts.takeFirst();
    parts << QFile::decodeName(path.c_str());
    return QProcess::startDetached(program, parts);
}
} // namespace

std::string SpreadsheetCommand()
{
    const IniFile ini(AppFolders::current().programIniPath());
    return ini.readString("COMMON", "SpreadsheetCommand", "xdg-open");
}

SpreadsheetLauncher setSpreadsheetLauncher(SpreadsheetLauncher launcher)
{
    SpreadsheetLauncher old = std::move(installed());
    installed() = std::move(launcher);
    return old;
}

bool OpenInSpreadsheet(const std::string &path)
{
    if (installed())
        return installed()(path);
    return startCommand(SpreadsheetCommand(), path);
}

SpreadsheetLauncher setFolderLauncher(SpreadsheetLauncher launcher)
{
    SpreadsheetLauncher old = std::move(folderLauncher());
    folderLauncher() = std::move(launcher);
    return old;
}

const char *FolderCommand()
{
    return "xdg-open";
}

bool OpenFolder(const std::string &folder)
{
    if (folderLauncher())
        return folderLauncher()(folder);
    return startCommand(FolderCommand(), folder);
}

bool IsFileInUse(const std::string &path)
{
    const QFileInfo info(QFile::decodeName(path.c_str()));
    if (!info.exists())
        return false;
    if (QFileInfo::exists(info.absolutePath() + "/.~lock." + info.fileName() + "#"))
        return true;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

} // namespace korz
