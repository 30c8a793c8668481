/*
 * Resolves the program, data and configuration folders the client reads and writes. current()
 * holds one process-wide instance, and main applies the command line to it before the main window
 * is built. The setters end a folder with "/", and the getters fall back to the program folder or
 * the per-user configuration folder while nothing is set.
 */
#include "platform/AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <climits>
#include <unistd.h>

namespace korz
{
namespace
{

std::string executablePath()
{
    // Once a QCoreApplication exists Qt supplies the path; before that the Linux /proc/self/exe
    // link is read. readlink writes no terminating zero, so the length comes from n.
    if (QCoreApplication::instance())
        return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string absoluteDir(const QString &dir)
{
    return AppFolders::withSlash(QFile::encodeName(QDir(dir).absolutePath()).toStdString());
}

} // namespace

AppFolders::AppFolders() : programPath_(executablePath()) {}

AppFolders &AppFolders::current()
{
    // Created on the first call and kept until the program ends.
    static AppFolders folders;
    return folders;
}

bool AppFolders::applyArguments(const QStringList &arguments, QString *error)
{
    QString dir;
    bool given = false;
    // Every argument is scanned and the last option wins: "--data-dir a --data-dir=b" chooses b. A
    // trailing "--data-dir" with nothing after it leaves dir empty, which fails below.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--data-dir")) {
            given = true;
            dir = i + 1 < arguments.size() ? arguments.at(++i) : QString();
        } else if (a.startsWith(QLatin1String("--data-dir="))) {
            given = true;
            // Skips the eleven characters of "--data-dir=".
            dir = a.mid(11);
        }
    }
    // KORZ_HOME is read only when no option was given; when it is unset or empty the defaults stay
    // and the call succeeds.
    if (!given) {
        dir = qEnvironmentVariable("KORZ_HOME");
        if (dir.isEmpty())
            return true;
    }
    if (dir.isEmpty()) {
        if (error)
            *error = QStringLiteral("--data-dir needs a folder");
        return false;
    }
    if (!QFileInfo(dir).isDir()) {
        if (error)
            *error = QStringLiteral("data folder does not exist: %1").arg(dir);
        return false;
    }
    // Set only after both checks pass, so a failure leaves the data folder as it was.
    dataDir_ = absoluteDir(dir);
    return true;
}

void AppFolders::setProgramPath(const std::string &path)
{
    programPath_ = path;
}

void AppFolders::setDataDir(const std::string &dir)
{
    dataDir_ = dir.empty() ? std::string() : withSlash(dir);
}

void AppFolders::setConfigDir(const std::string &dir)
{
    configDir_ = dir.empty() ? std::string() : withSlash(dir);
}

std::string AppFolders::programDir() const
{
    size_t slash = programPath_.rfind('/');
    // A path with no "/" runs from the current folder, so "./" is returned.
    return slash == std::string::npos ? std::string("./") : programPath_.substr(0, slash + 1);
}

std::string AppFolders::programName() const
{
    size_t slash = programPath_.rfind('/');
    return slash == std::string::npos ? programPath_ : programPath_.substr(slash + 1);
}

std::string AppFolders::dataDir() const
{
    return dataDir_.empty() ? programDir() : dataDir_;
}

std::string AppFolders::configDir() const
{
    if (!configDir_.empty())
        return configDir_;
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Falls back to ~/.config when Qt reports no configuration location.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return absoluteDir(base + QStringLiteral("/KORZClient"));
}

std::string AppFolders::programIniPath() const
{
    return dataDir() + changeExtension(programName(), ".ini");
}

std::string AppFolders::withSlash(const std::string &dir)
{
    if (!dir.empty() && dir.back() == '/')
        return dir;
    return dir + "/";
}

std::string AppFolders::changeExtension(const std::string &fileName, const std::string &ext)
{
    size_t slash = fileName.rfind('/');
    size_t dot = fileName.rfind('.');
    // A dot before the last "/" belongs to a folder: "a.d/prog" gives "a.d/prog.ini", while
    // "prog.bin" gives "prog.ini".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return fileName + ext;
    return fileName.substr(0, dot) + ext;
}

} // namespace korz
