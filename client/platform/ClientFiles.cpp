/*
 * Opens the client's files for reading only as regular files and within a size bound, and builds
 * the Big5 wording that callers share for every refusal. File's constructor opens without waiting
 * and checks the opened descriptor with fstat. Any refusal or system error goes through fail(),
 * which closes the descriptor, keeps the status and reason, and logs the path from the
 * user-interface thread. told() remembers the last reason logged for each path, so a repeated
 * failure is logged once; a file that opens, or is missing, clears that record. read() counts
 * bytes against the bound, readAll() loops over read(), and readFile() and checkFile() each run
 * one File.
 */
#include "platform/ClientFiles.h"

#include "platform/AppLog.h"
#include "platform/Big5Text.h"

#include <QCoreApplication>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace korz
{
namespace ClientFiles
{
namespace
{

// A tail longer than s gives false without an out-of-range compare; "a.synced" ends with
// ".synced", but ".synced" does not end with "a.synced".
bool endsWith(const std::string &s, const char *tail)
{
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// What was logged of each path refused or unread, so that a file read again
// and again (an ini file at every value) is named once, until it reads.
std::map<std::string, std::string> &told()
{
    // Keyed by path, holding the last reason logged for it; every access is behind mayLog(), so
    // only the user-interface thread touches it and no lock is taken.
    static std::map<std::string, std::string> paths;
    return paths;
}

// Only the user-interface thread logs; the file transfer thread's reader
// reports through its transfer's status.
bool mayLog()
{
    // Without an application object there is no user-interface thread, so nothing is logged and
    // told() is left alone.
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

const std::vector<OwnFile> &ownFiles()
{
    // Built once on first call and kept for the process's life, so the reference stays valid; only
    // the three profile marks get kMarkBound (4096 bytes), the rest kFileBound (64 MiB).
    static const std::vector<OwnFile> files = {
        {"DATA/KORZClient.ini", kFileBound},
        {"PROGRAM/ziravor.ini", kFileBound},
        {"CONFIG/registry.ini", kFileBound},
        {"CONFIG/*", kFileBound},
        {"DATA/Users/USER/*", kFileBound},
        {"DATA/UpLoad/USER.synced", kMarkBound},
        {"DATA/UpLoad/USER.changed", kMarkBound},
        {"DATA/UpLoad/USER.person", kMarkBound},
        {"DATA/UpLoad/UserProfile.tar.gz", kFileBound},
        {"DATA/UpLoad/*", kFileBound},
        {"DATA/DownLoad/UserProfile.tar.gz", kFileBound},
        {"DATA/DownLoad/gzipbasic", kFileBound},
        {"DATA/DownLoad/*", kFileBound},
        {"DATA/SystemData/korz", kFileBound},
        {"DATA/SystemData/*", kFileBound},
        {"DATA/Exports/USER/*", kFileBound},
        {"DATA/Reports/*", kFileBound},
    };
    return files;
}

size_t boundOf(const std::string &path)
{
    // Decided by suffix alone: "DATA/UpLoad/x.changed" gets 4096, while "USER.synced.bak" gets
    // kFileBound because the mark suffix must end the path.
    return endsWith(path, ".synced") || endsWith(path, ".changed") || endsWith(path, ".person")
               ? kMarkBound
               : kFileBound;
}

std::string whyText(Why reason)
{
    switch (reason) {
    case Why::SymbolicLink:
        return big5("是符號連結");
    case Why::Folder:
        return big5("是目錄");
    case Why::NotPlainFile:
        return big5("不是一般檔案");
    case Why::OnlyAppended:
        return big5("只能附加寫入");
    case Why::OnlyReplaced:
        return big5("只能整檔取代");
    case Why::OwnWriter:
        return big5("只由其專屬程式寫入");
    case Why::NotOwnWriter:
        return big5("不是由專屬程式寫入的檔案");
    case Why::NotWritten:
        return big5("寫入失敗");
    }
    // Reached only for a value outside the listed reasons; the empty text then makes cannot() add
    // no reason.
    return std::string();
}

std::string tooLarge(size_t bound)
{
    // The bound appears as a decimal count: tooLarge(4096) puts "4096" between the two Big5
    // pieces.
    return big5("大小超過 ") + std::to_string(bound) + big5(" 位元組，超出程式讀取的上限");
}

std::string cannot(Act act, const std::string &path, const std::string &reason)
{
    // An Act outside the listed ones leaves the verb empty, and the sentence is just the path and
    // reason.
    const char *verb = "";
    switch (act) {
    case Act::Read:
        verb = "無法讀取 ";
        break;
    case Act::Write:
        verb = "無法寫入 ";
        break;
    case Act::Create:
        verb = "無法建立 ";
        break;
    case Act::Open:
        verb = "無法開啟 ";
        break;
    case Act::CreateFolder:
        verb = "無法建立目錄 ";
        break;
    case Act::ReadFolder:
        verb = "無法讀取目錄 ";
        break;
    case Act::Pack:
        verb = "無法封裝 ";
        break;
    case Act::Finish:
        verb = "無法完成 ";
        break;
    }
    // The path is joined as given, not converted; with an empty reason no separator follows it.
    return big5(verb) + path + (reason.empty() ? std::string() : big5("：") + reason);
}

File::File(const std::string &path, bool followLinks) : path_(path), bound_(boundOf(path))
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; with followLinks false,
    // O_NOFOLLOW makes a link in the last component fail with ELOOP; O_CLOEXEC keeps the
    // descriptor out of child processes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                            (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        const int failure = errno;
        // ENOTDIR means some component of the path is not a folder. Neither case is logged, and
        // any earlier record is erased, so if the file comes back and fails again it is named
        // again.
        if (failure == ENOENT || failure == ENOTDIR) {
            status_ = Read::Missing;
            why_ = std::strerror(failure);
            if (mayLog())
                told().erase(path_);
        } else if (failure == ELOOP && !followLinks) {
            fail(Read::Refused, whyText(Why::SymbolicLink));
        } else {
            fail(Read::Failed, std::strerror(failure));
        }
        return;
    }
    struct stat st;
    // The checks below look at the file actually opened, not at the path again, so a file swapped
    // after the open cannot slip past them.
    if (::fstat(fd, &st) != 0) {
        const int failure = errno;
        ::close(fd);
        fail(Read::Failed, std::strerror(failure));
        return;
    }
    // A FIFO, device, socket or folder is refused here; the folder case gets its own wording.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(Read::Refused, whyText(S_ISDIR(st.st_mode) ? Why::Folder : Why::NotPlainFile));
        return;
    }
    // A file exactly at the bound is accepted: with kMarkBound a 4096-byte mark opens and a
    // 4097-byte one is refused.
    if (st.st_size > off_t(bound_)) {
        ::close(fd);
        fail(Read::Refused, tooLarge(bound_));
        return;
    }
    // A plain file never waits; reads block as usual from here.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // fd_ is set only on success; every earlier exit closed its local descriptor itself, since
    // fail() would see fd_ still -1.
    fd_ = fd;
    size_ = st.st_size;
    modified_ = st.st_mtime;
    status_ = Read::Ok;
    // A file that opens clears its logged reason, so a later failure is logged again.
    if (mayLog())
        told().erase(path_);
}

File::~File()
{
    // fd_ is -1 after any refusal or fail(), so the descriptor is never closed twice.
    if (fd_ >= 0)
        ::close(fd_);
}

// Also called from read() with the file open; closing and clearing fd_ makes every later read()
// return -1 at once.
void File::fail(Read how, const std::string &why)
{
    status_ = how;
    why_ = why;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!mayLog())
        return;
    // The first failure of a path inserts its entry; the same reason as last logged returns
    // without logging again.
    std::string &said = told()[path_];
    if (said == why)
        return;
    said = why;
    appLog(cannot(Act::Read, path_, why), 1);
}

ssize_t File::read(char *buffer, size_t n)
{
    if (fd_ < 0)
        return -1;
    // One byte past the bound tells a file that grew beyond it.
    const size_t room = bound_ + 1 - done_;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, n < room ? n : room);
        // A read cut short by a signal is retried rather than taken as failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            fail(Read::Failed, std::strerror(errno));
            return -1;
        }
        done_ += size_t(got);
        // Catches a file that grew past its bound after the size check at open.
        if (done_ > bound_) {
            fail(Read::Refused, tooLarge(bound_));
            return -1;
        }
        // 0 means end of file.
        return got;
    }
}

bool File::readAll(std::string &bytes)
{
    // Cleared first, so bytes is empty whenever false is returned.
    bytes.clear();
    if (!ok())
        return false;
    // The size seen at open is only a hint; a file that changed since is still read to its end or
    // its bound.
    if (size_ > 0)
        bytes.reserve(size_t(size_));
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(buffer, sizeof buffer);
        if (got < 0) {
            // Bytes already read are dropped, so a failing caller never sees part of a file.
            bytes.clear();
            return false;
        }
        if (got == 0)
            return true;
        bytes.append(buffer, size_t(got));
    }
}

Read readFile(const std::string &path, std::string &bytes)
{
    File file(path);
    // readAll()'s result is left unchecked here: the status tells the outcome, and bytes is empty
    // unless it is Ok.
    file.readAll(bytes);
    return file.status();
}

Read checkFile(const std::string &path)
{
    // The temporary File closes its descriptor at the end of this statement, before the caller
    // opens the file itself.
    return File(path).status();
}

} // namespace ClientFiles
} // namespace korz
