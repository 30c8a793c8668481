/*
 * Carries out each kind of client write the way its row in ownWrites() says: the atomic writers
 * refuse any kind not Replaced, AppendFile any not Appended, clearForItsWriter any not Locked. A
 * replaced file is made by freshFileBeside, filled by the caller and handed to takeName, which
 * renames it over Dest or removes it. A replaced file that was written and closed, and each
 * append, first pass failed(), which tells the test observer and asks libfiu for an injected
 * errno.
 */
#include "platform/ClientFileWrites.h"

#include "platform/ClientFiles.h"

#include <fiu.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korz
{
namespace ClientFiles
{

// Built once on first call; several rows may share a kind, and the lookups below take the first
// row of a kind.
const std::vector<OwnWrite> &ownWrites()
{
    static const std::vector<OwnWrite> writes = {
        {Written::IniFile, "IniFile", "DATA/Users/USER/*.ini", How::Replaced},
        {Written::IniFile, "IniFile", "DATA/KORZClient.ini", How::Replaced},
        {Written::IniFile, "IniFile", "CONFIG/*.ini", How::Replaced},
        {Written::ProgramIniCopy, "ProgramIniCopy", "DATA/KORZClient.ini", How::Replaced},
        {Written::ProgramIni, "ProgramIni", "DATA/KORZClient.ini", How::Appended},
        {Written::ProfileSource, "ProfileSource", "DATA/Ziravor.ini.ini", How::Replaced},
        {Written::SessionIni, "SessionIni", "DATA/Log/FIX_*_*/korzMsgSvr.ini", How::Replaced},
        {Written::SystemLog, "SystemLog", "DATA/Log/S*.log", How::Appended},
        {Written::DailyTrades, "DailyTrades", "DATA/Log/AllDailyTrades-*.dat", How::Appended},
        {Written::SavedLog, "SavedLog", "EXPORTS/*.log", How::Replaced},
        {Written::CsvExport, "CsvExport", "EXPORTS/*.csv", How::Replaced},
        {Written::QuotaUpload, "QuotaUpload", "DATA/UpLoad/*", How::Replaced},
        {Written::QuotaExport, "QuotaExport", "EXPORTS/*.txt", How::Replaced},
        {Written::SuspendedUpload, "SuspendedUpload", "DATA/UpLoad/*.tmp", How::Replaced},
        {Written::Download, "Download", "DATA/DownLoad/*", How::Replaced},
        {Written::Download, "Download", "DATA/SystemData/*", How::Replaced},
        {Written::Bulletin, "Bulletin", "DATA/SystemData/Bulletin.dat", How::Replaced},
        {Written::BrokerList, "BrokerList", "DATA/SystemData/plixBrokerList", How::Replaced},
        {Written::ArchiveMember, "ArchiveMember", "DATA/SystemData/*", How::Replaced},
        {Written::ArchiveMember, "ArchiveMember", "DATA/Users/USER.restore-*/*", How::Replaced},
        {Written::Archive, "Archive", "DATA/UpLoad/UserProfile.tar.gz", How::Replaced},
        {Written::Printout, "Printout", "EXPORTS/*.pdf", How::Replaced},
        {Written::Registry, "Registry", "CONFIG/registry.ini", How::Replaced},
        {Written::InstanceLock, "InstanceLock", "CONFIG/instance-*.lock", How::Locked},
        {Written::FolderLock, "FolderLock", "DATA/KORZClient.lock", How::Locked},
        {Written::ProfileMark, "ProfileMark", "DATA/UpLoad/USER.changed", How::Replaced},
        {Written::ProfileMark, "ProfileMark", "DATA/UpLoad/USER.synced", How::Replaced},
        {Written::ProfileCopy, "ProfileCopy", "EXPORTS/UserProfile-local-*/*", How::Replaced},
        {Written::ProfileCopy, "ProfileCopy", "DATA/Users/USER.restore-*/*", How::Replaced},
        {Written::ProfileDefault, "ProfileDefault", "DATA/DownLoad/UserProfile.tar.gz",
         How::Replaced},
        {Written::ProfileDefault, "ProfileDefault", "DATA/Users/USER/Group.ini", How::Replaced},
        {Written::ProfilePerson, "ProfilePerson", "DATA/UpLoad/USER.person", How::Replaced},
    };
    return writes;
}

How howOf(Written what)
{
    for (const OwnWrite &w : ownWrites())
        if (w.what == what)
            return w.how;
    // Every kind has its row (ClientFiles/OwnWrites walks them).
    return How::Replaced;
}

const char *kindOf(Written what)
{
    for (const OwnWrite &w : ownWrites())
        if (w.what == what)
            return w.kind;
    return "";
}

// A slash is put in only before a relative or empty path: "/home/x/a.ini" of IniFile gives
// "client/write/IniFile/home/x/a.ini", and "a.ini" gives "client/write/IniFile/a.ini".
std::string faultPoint(Written What, const std::string &Path)
{
    return std::string("client/write/") + kindOf(What) +
           (Path.empty() || Path[0] != '/' ? "/" : "") + Path;
}

namespace
{

std::atomic<WriteSeen> writeSeen{nullptr};

// The fault point of the write (its name made once for a file appended to):
// 0, or the errno the test made it fail with.
int failed(Written What, const std::string &Path, const std::string &Point)
{
    // The observer runs before libfiu is asked, so it sees every write that reaches its fault
    // point, failed or not; fiu_fail gives 0 when the point is not enabled.
    if (const WriteSeen seen = writeSeen.load())
        seen(What, Path);
    return fiu_fail(Point.c_str());
}
int failed(Written What, const std::string &Path)
{
    return failed(What, Path, faultPoint(What, Path));
}

} // namespace

WriteSeen setWriteSeen(WriteSeen Seen)
{
    return writeSeen.exchange(Seen);
}

bool writeAll(int fd, const void *data, size_t n)
{
    const char *p = static_cast<const char *>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        // A return of 0 counts as failure, so the loop cannot spin without progress.
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

namespace
{

bool refuse(std::string *Error, Act act, const std::string &path, const std::string &why)
{
    if (Error)
        *Error = cannot(act, path, why);
    return false;
}

} // namespace

static std::string notReplaced(Written What)
{
    // Appended kinds are told to append; Locked kinds are left to their own writer.
    return whyText(howOf(What) == How::Appended ? Why::OnlyAppended : Why::OwnWriter);
}

// A file replaced whole: written fresh beside Dest and renamed over it.
static bool replaceWhole(Written What, const std::string &Dest,
                         const std::function<bool(int fd, std::string *error)> &Fill,
                         std::string *Error);
static bool replaceWhole(Written What, const std::string &Dest, const std::string &Bytes,
                         std::string *Error);

bool writeAtomically(Written What, const std::string &Dest,
                     const std::function<bool(int fd, std::string *error)> &Fill,
                     std::string *Error)
{
    // Checked before any file is made, so a refused kind leaves nothing beside Dest.
    if (howOf(What) != How::Replaced)
        return refuse(Error, Act::Write, Dest, notReplaced(What));
    return replaceWhole(What, Dest, Fill, Error);
}

bool writeAtomically(Written What, const std::string &Dest, const std::string &Bytes,
                     std::string *Error)
{
    if (howOf(What) != How::Replaced)
        return refuse(Error, Act::Write, Dest, notReplaced(What));
    return replaceWhole(What, Dest, Bytes, Error);
}

namespace
{

// The fresh file beside Dest, made by this process alone; -1 with Error set.
int freshFileBeside(const std::string &Dest, std::string &temp, std::string *Error)
{
    // The fresh file goes in Dest's own folder so the later rename stays within one file system;
    // Dest "DATA/a.ini" under pid 1234 first tries "DATA/.a.ini.part1234_0".
    const size_t slash = Dest.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : Dest.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? Dest : Dest.substr(slash + 1);
    int fd = -1;
    for (int i = 0; i < 100 && fd < 0; ++i) {
        temp = dir + "." + name + ".part" + std::to_string(::getpid()) + "_" + std::to_string(i);
        // O_EXCL and O_NOFOLLOW make open fail rather than reuse whatever already has the name;
        // only EEXIST moves on to the next of the 100 suffixes, any other error stops at once.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        refuse(Error, Act::Create, Dest, std::strerror(errno));
        return -1;
    }
    // A plain file replaced keeps its mode; a link is looked at, not followed.
    struct stat st;
    if (::lstat(Dest.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(fd, st.st_mode & 07777);
    return fd;
}

// The fresh file, written (ok) and closed (closed), takes Dest's name.
bool takeName(Written What, const std::string &temp, const std::string &Dest, bool ok, bool closed,
              std::string *Error)
{
    // The fault point is asked only after writing and closing succeeded; its failnum is put into
    // errno so Error reads like the disk's own error.
    const int failure = ok && closed ? failed(What, Dest) : 0;
    // On any failure the fresh file is removed and Dest keeps whatever it was.
    if (!ok || !closed || failure || ::rename(temp.c_str(), Dest.c_str()) != 0) {
        if (failure)
            errno = failure;
        // Error is set here only when Fill succeeded, since a failing Fill has set it already; it
        // is formed before unlink so unlink cannot change the errno it reports.
        if (ok)
            refuse(Error, Act::Write, Dest, std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

static bool replaceWhole(Written What, const std::string &Dest,
                         const std::function<bool(int fd, std::string *error)> &Fill,
                         std::string *Error)
{
    std::string temp;
    const int fd = freshFileBeside(Dest, temp, Error);
    if (fd < 0)
        return false;
    const bool ok = Fill(fd, Error);
    // A failing close counts like a failing write, since close may report an error of data written
    // earlier.
    const bool closed = ::close(fd) == 0;
    return takeName(What, temp, Dest, ok, closed, Error);
}

bool writeAtomicallyByName(Written What, const std::string &Dest,
                           const std::function<bool(const std::string &TempName)> &Fill,
                           std::string *Error)
{
    if (howOf(What) != How::Replaced)
        return refuse(Error, Act::Write, Dest, notReplaced(What));
    std::string temp;
    const int fd = freshFileBeside(Dest, temp, Error);
    if (fd < 0)
        return false;
    // The descriptor is closed at once because Fill opens the file by its name; a failing close is
    // reported with close's errno.
    if (::close(fd) != 0)
        return takeName(What, temp, Dest, true, false, Error);
    if (!Fill(temp)) {
        // Fill gives only a bool, so Error gets a general reason here, and takeName, told ok is
        // false, keeps it.
        refuse(Error, Act::Write, Dest, whyText(Why::NotWritten));
        return takeName(What, temp, Dest, false, true, Error);
    }
    return takeName(What, temp, Dest, true, true, Error);
}

static bool replaceWhole(Written What, const std::string &Dest, const std::string &Bytes,
                         std::string *Error)
{
    return replaceWhole(
        What, Dest,
        [&](int fd, std::string *error) {
            // Dest is taken by reference; a short or failed write sets error from the errno
            // writeAll left.
            if (writeAll(fd, Bytes.data(), Bytes.size()))
                return true;
            return refuse(error, Act::Write, Dest, std::strerror(errno));
        },
        Error);
}

// point_ is built once so each append reuses the fault point's name.
AppendFile::AppendFile(Written What, const std::string &Path)
    : what_(What), path_(Path), point_(faultPoint(What, Path))
{
    // A kind not Appended leaves fd_ at -1 with why_ set, so ok() is false and every append fails.
    if (howOf(What) != How::Appended) {
        why_ = whyText(howOf(What) == How::Replaced ? Why::OnlyReplaced : Why::OwnWriter);
        return;
    }
    // Without waiting (a FIFO would hold the thread until a reader came) and
    // without following a link; then only a plain file is written to.
    const int fd = ::open(
        Path.c_str(),
        O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int failure = errno;
        struct stat st;
        // With O_NOFOLLOW, ELOOP means a link at the name; lstat confirms it.
        if (failure == ELOOP && ::lstat(Path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            why_ = whyText(Why::SymbolicLink);
        else if (failure == ENXIO)
            why_ = whyText(Why::NotPlainFile); // a FIFO without a reader
        else if (failure == EISDIR)
            why_ = whyText(Why::Folder);
        else
            why_ = std::strerror(failure);
        return;
    }
    struct stat st;
    // fstat checks what was actually opened, so a FIFO with a reader or a device is closed and
    // refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why_ = whyText(Why::NotPlainFile);
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
}

AppendFile::~AppendFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool AppendFile::append(const std::string &Bytes)
{
    if (fd_ < 0)
        return false;
    // Each append asks the fault point; its failnum becomes errno for the caller's message.
    if (const int failure = failed(what_, path_, point_)) {
        errno = failure;
        return false;
    }
    return writeAll(fd_, Bytes.data(), Bytes.size());
}

bool appendFile(Written What, const std::string &Path, const std::string &Bytes, std::string *Error)
{
    AppendFile file(What, Path);
    if (!file.ok())
        return refuse(Error, Act::Write, Path, file.why());
    // With empty Bytes nothing is written, yet the fault point is still asked, so a test can make
    // the call fail, though the file has been created by then.
    if (!file.append(Bytes))
        return refuse(Error, Act::Write, Path, std::strerror(errno));
    return true;
}

bool clearForItsWriter(Written What, const std::string &Path, std::string *Error)
{
    // Only Locked kinds, whose own writer makes the file, may be cleared.
    if (howOf(What) != How::Locked)
        return refuse(Error, Act::Write, Path, whyText(Why::NotOwnWriter));
    struct stat st;
    // Any failing lstat, such as a missing path, and a plain file leave nothing to clear.
    if (::lstat(Path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return true;
    if (S_ISDIR(st.st_mode))
        return refuse(Error, Act::Write, Path, whyText(Why::Folder));
    if (::unlink(Path.c_str()) != 0)
        return refuse(Error, Act::Write, Path, std::strerror(errno));
    return true;
}

int renameEntry(const std::string &From, const std::string &To, unsigned Flags)
{
    // With Flags 0 plain rename is used; otherwise renameat2 with AT_FDCWD, so relative names
    // resolve from the working folder as rename's do.
    return Flags ? ::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), Flags)
                 : ::rename(From.c_str(), To.c_str());
}

int linkEntry(const std::string &From, const std::string &To)
{
    return ::link(From.c_str(), To.c_str());
}

} // namespace ClientFiles
} // namespace korz
