#include "platform/Spreadsheet.h"

#include "platform/AppFolders.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QStringList>
#include <cerrno>
#include <mutex>
#include <spawn.h>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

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

// Where the threads that wait for openers hand a failure to the
// user-interface thread: an object of that thread, while it lives. The mutex
// is never destroyed, so a waiting thread may still take it at the end.
std::mutex &endsMutex()
{
    static auto *m = new std::mutex;
    return *m;
}
QObject *g_receiver = nullptr; // under endsMutex()

void makeReceiver()
{
    std::lock_guard<std::mutex> lock(endsMutex());
    if (g_receiver || !QCoreApplication::instance())
        return;
    g_receiver = new QObject(QCoreApplication::instance());
    QObject::connect(g_receiver, &QObject::destroyed, [] {
        std::lock_guard<std::mutex> gone(endsMutex());
        g_receiver = nullptr;
    });
}

// Waits for the opener on a thread of its own; a failure goes to the
// user-interface thread.
void awaitOpener(pid_t pid, OpenerFailed failed)
{
    std::thread([pid, failed = std::move(failed)]() mutable {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0)
            if (errno != EINTR)
                return;
        const int code = WIFEXITED(status)     ? WEXITSTATUS(status)
                         : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                               : 0;
        if (code == 0 || !failed)
            return;
        std::lock_guard<std::mutex> lock(endsMutex());
        if (g_receiver)
            QMetaObject::invokeMethod(
                g_receiver,
                [failed = std::move(failed), code] {
                    guarded(big5("開啟程式的處理失敗"), [&] { failed(code); });
                },
                Qt::QueuedConnection);
    }).detach();
}

// The opener is a child of its own session, so that it outlives the client
// and no terminal signal of the client reaches it.
bool startCommand(const std::string &command, const std::string &path, OpenerFailed failed)
{
    QStringList parts = QProcess::splitCommand(QString::fromStdString(command));
    if (parts.isEmpty())
        return false;
    parts << QFile::decodeName(path.c_str());
    std::vector<QByteArray> bytes;
    for (const QString &p : parts)
        bytes.push_back(QFile::encodeName(p));
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    // What the opener prints (xdg-open's complaints about missing browsers)
    // goes nowhere: the client's terminal is no place for it, and a pipe
    // would break the program once the client has ended.
    posix_spawn_file_actions_t files;
    if (posix_spawn_file_actions_init(&files) != 0)
        return false;
    bool ok = true;
    for (int fd : {STDOUT_FILENO, STDERR_FILENO})
        ok = ok && posix_spawn_file_actions_addopen(&files, fd, "/dev/null", O_WRONLY, 0) == 0;
    // The opener may outlive the client: it holds none of the client's
    // descriptors (a lock the client was given would stay held until the
    // spreadsheet closes).
    ok = ok && posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1) == 0;
    posix_spawnattr_t attr;
    if (!ok || posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&files);
        return false;
    }
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &files, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0)
        return false;
    makeReceiver();
    try {
        awaitOpener(pid, std::move(failed));
    } catch (...) {
        // No thread to spare: the opener runs, its end is not awaited.
    }
    return true;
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

bool OpenInSpreadsheet(const std::string &path, OpenerFailed failed)
{
    if (installed())
        return installed()(path, std::move(failed));
    return startCommand(SpreadsheetCommand(), path, std::move(failed));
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

bool OpenFolder(const std::string &folder, OpenerFailed failed)
{
    if (folderLauncher())
        return folderLauncher()(folder, std::move(failed));
    return startCommand(FolderCommand(), folder, std::move(failed));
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
