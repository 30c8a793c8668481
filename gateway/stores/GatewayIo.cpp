#include "stores/GatewayIo.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fiu-control.h>
#include <fiu.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace korzgw
{

namespace
{

// A file replaced: its new bytes and its temporary file.
struct FileReplacement {
    std::string path, bytes, temp;
};

// What a placeholder of a store name stands for.
struct Placeholder {
    const char *word;
    const char *more; // the characters it may hold besides letters and digits
};
// A user's ID in a file name as FileCatalog writes it: "%" and two hex digits
// for each byte but letters, digits, "_" and "-".
const Placeholder kPlaceholders[] = {{"USER", "_-%"}, {"SESSION", "._-"}, {"N", nullptr}};

bool holds(const Placeholder &p, char c)
{
    if (c >= '0' && c <= '9')
        return true;
    if (!p.more)
        return false;
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || std::strchr(p.more, c);
}

bool endsWith(const std::string &s, size_t end, const std::string &tail)
{
    return end >= tail.size() && s.compare(end - tail.size(), tail.size(), tail) == 0;
}

// Whether the path ends in the name, a whole name of the path.
bool endsInName(const std::string &path, const std::string &name)
{
    for (const Placeholder &p : kPlaceholders) {
        const size_t at = name.find(p.word);
        if (at == std::string::npos)
            continue;
        const std::string before = name.substr(0, at), after = name.substr(at + strlen(p.word));
        if (!endsWith(path, path.size(), after))
            return false;
        const size_t end = path.size() - after.size();
        size_t begin = end;
        while (begin > 0 && holds(p, path[begin - 1]))
            --begin;
        // The placeholder's own characters may end what comes before it.
        for (size_t start = begin; start < end; ++start)
            if (endsWith(path, start, before) &&
                (start == before.size() || path[start - before.size() - 1] == '/'))
                return true;
        return false;
    }
    return path == name || endsWith(path, path.size(), "/" + name);
}

const char *const kNoSuchName = "korzgw keeps no file by that name";

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The store folder that holds a file of it: a profile's is one folder up.
std::string storeDirOf(const std::string &path);

// Whether the fault point of this step of the file's durable write fails:
// errno is then its number. A point that kills ends korzgw here.
bool faultAt(const std::string &path, const char *step)
{
    const StoreName *name = storeName(path);
    const int failure = storeFault(std::string(name ? name->name : "other") + "/" + step);
    if (failure)
        errno = failure;
    return failure != 0;
}

// The stores whose files a write left neither old nor new, by folder.
std::mutex tornMutex;
std::map<std::string, std::string> tornStores;

void tear(const std::string &path, const std::string &why)
{
    std::lock_guard<std::mutex> lock(tornMutex);
    tornStores.emplace(storeDirOf(path), why);
}

// A store that is torn already takes no more: why not, else empty.
std::string refusedAsTorn(const std::string &path)
{
    const std::string torn = tornStore(storeDirOf(path));
    return torn.empty() ? torn
                        : "cannot write " + path + ": the store's files are torn (" + torn +
                              "); nothing more is written until korzgw starts again";
}

// The rename is on disk once its folder is: false with the reason when the
// folder cannot be synced.
bool syncFolderOf(const std::string &path, std::string &why)
{
    const std::string folder = folderOf(path);
    const int fd =
        faultAt(path, "folder") ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int failure = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        why = "cannot sync the folder " + folder + " of " + path + ": " + std::strerror(failure);
    return synced;
}

// The temporary file of the file made fresh, written and synced; removed
// again when it could not be. One left by that name (a planted link too) is
// never written through: it goes, and one that cannot go stops the new one.
bool writeTemp(const FileReplacement &f, std::string &error)
{
    const std::string &temp = f.temp;
    if (!storeName(temp)) {
        error = "cannot write " + temp + ": " + kNoSuchName;
        return false;
    }
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
        error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    const int fd =
        faultAt(f.path, "open")
            ? -1
            : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    // 0600 whatever the umask.
    const bool written = ::fchmod(fd, 0600) == 0 && !faultAt(f.path, "write") &&
                         writeWhole(fd, f.bytes) && !faultAt(f.path, "sync") &&
                         ::fdatasync(fd) == 0;
    // The first failure is the one to tell.
    int failure = written ? 0 : errno;
    if (::close(fd) != 0 && written)
        failure = errno;
    if (failure) {
        ::unlink(temp.c_str());
        error = "cannot write " + temp + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

// Opens a file for korzgw without waiting on it (a FIFO's other end, a
// device): in the store never through a link nor with another hard link.
// The descriptor of a plain file, else -1 with why, refused set for one
// refused by its kind and errno kept for the system's error.
int openFile(const std::string &path, int flags, bool store, std::string &why, bool &refused)
{
    refused = false;
    const int fd = ::open(
        path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (store ? O_NOFOLLOW : 0), 0600);
    struct stat st;
    const bool known = fd >= 0 && ::fstat(fd, &st) == 0;
    int failure = fd < 0 || !known ? errno : 0;
    if (known && S_ISREG(st.st_mode) && !(store && st.st_nlink > 1)) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    if (known && S_ISDIR(st.st_mode))
        failure = EISDIR;
    if (fd < 0 && store && failure == ELOOP) {
        refused = true;
        why = "it is a symbolic link";
    } else if (known && S_ISREG(st.st_mode)) {
        refused = true;
        why = "it has another hard link";
    } else if ((known && failure != EISDIR) || (fd < 0 && failure == ENXIO)) {
        // ENXIO: a FIFO opened to write without a reader.
        refused = true;
        why = "it is not a plain file";
    } else {
        why = std::strerror(failure);
    }
    if (fd >= 0)
        ::close(fd);
    errno = refused ? EINVAL : failure;
    return -1;
}

// The bytes of an open file, up to the bound; the file is closed. False
// with the reason in why and the system's error in failure (0 for a file
// beyond the bound).
bool readAll(int fd, size_t bound, std::string &bytes, std::string &why, int &failure)
{
    // Read in a few large reads into a string of the file's size: a file the
    // file server sends (a day's deals, 1 MB and more) is read for every
    // download, and a stream's copy of it cost tens of milliseconds.
    struct stat st;
    bytes.clear();
    failure = 0;
    const bool sized = ::fstat(fd, &st) == 0;
    bool fits = !sized || st.st_size <= off_t(bound);
    if (fits && sized && st.st_size > 0)
        bytes.reserve(size_t(st.st_size));
    char buf[65536];
    while (fits) {
        // One byte past the bound tells a file that grew beyond it.
        const size_t room = bound + 1 - bytes.size();
        const ssize_t n = ::read(fd, buf, room < sizeof buf ? room : sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failure = errno;
            break;
        }
        if (n == 0)
            break;
        bytes.append(buf, size_t(n));
        fits = bytes.size() <= bound;
    }
    ::close(fd);
    if (fits && !failure)
        return true;
    bytes.clear();
    why = failure ? std::strerror(failure)
                  : "it holds more than " + std::to_string(bound) +
                        " bytes, more than korzgw reads of it";
    return false;
}

} // namespace

const std::vector<StoreName> &storeNames()
{
    static const std::vector<StoreName> names = {
        {"users.csv", StoreUse::Table, kTableBound},
        {"users.csv.new", StoreUse::OlderFile, 0},
        {"quotas.csv", StoreUse::Table, kTableBound},
        {"quotas.csv.part", StoreUse::OlderFile, 0},
        {"dealerquotas.csv", StoreUse::Table, kTableBound},
        {"dealerquotas.csv.part", StoreUse::OlderFile, 0},
        {"suspended.csv", StoreUse::Table, kTableBound},
        {"suspended.csv.part", StoreUse::OlderFile, 0},
        {"quoteranges.csv", StoreUse::Table, kTableBound},
        {"quoteranges.csv.part", StoreUse::OlderFile, 0},
        {"day.store", StoreUse::Table, kDayBound},
        {"day.store.new", StoreUse::Temporary, 0},
        {"day.store.unread-N", StoreUse::Aside, 0},
        {"day.mark", StoreUse::InPlace, kDayBound},
        {"day.mark.new", StoreUse::Temporary, 0},
        {"korzgw.lock", StoreUse::InPlace, 0},
        {"profiles", StoreUse::Folder, 0},
        {"profiles/USER.tar.gz", StoreUse::Profile, kProfileBound},
        {"profiles/USER.tar.gz.part", StoreUse::OlderFile, 0},
        {"profiles/USER.tar.gz.removed", StoreUse::OlderFile, 0},
        {"korzgw.db", StoreUse::Database, 0},
        {"korzgw.db-wal", StoreUse::Database, 0},
        {"korzgw.db-shm", StoreUse::Database, 0},
        {"korzgw.db-journal", StoreUse::Database, 0},
        {"korzgw.db.new", StoreUse::Temporary, 0},
        {"korzgw.db.new-wal", StoreUse::Temporary, 0},
        {"korzgw.db.new-shm", StoreUse::Temporary, 0},
        {"korzgw.db.new-journal", StoreUse::Temporary, 0},
        {"older-tables-N", StoreUse::TakenOver, 0},
        {"SESSION.body", StoreUse::Session, 0},
        {"SESSION.header", StoreUse::Session, 0},
        {"SESSION.seqnums", StoreUse::Session, 0},
        {"SESSION.session", StoreUse::Session, 64},
    };
    return names;
}

const StoreName *storeName(const std::string &path)
{
    for (const StoreName &n : storeNames())
        if (endsInName(path, n.name))
            return &n;
    return nullptr;
}

namespace
{

std::string storeDirOf(const std::string &path)
{
    const StoreName *name = storeName(path);
    const std::string folder = folderOf(path);
    return name && std::strchr(name->name, '/') ? folderOf(folder) : folder;
}

} // namespace

std::string tornStore(const std::string &storeDir)
{
    std::lock_guard<std::mutex> lock(tornMutex);
    const auto torn = tornStores.find(storeDir);
    return torn == tornStores.end() ? std::string() : torn->second;
}

namespace
{

// A file of the data folder read whole; missing set when it is not there.
bool readDataFile(const std::string &path, std::string &bytes, std::string &error, size_t bound,
                  bool &missing)
{
    bytes.clear();
    std::string why;
    bool refused = false;
    int failure = 0;
    const int fd = openFile(path, O_RDONLY, false, why, refused);
    missing = fd < 0 && errno == ENOENT;
    if (fd < 0 || !readAll(fd, bound, bytes, why, failure)) {
        error = "cannot read " + path + ": " + why;
        return false;
    }
    return true;
}

} // namespace

bool readFileBytes(const std::string &path, std::string &bytes, std::string &error, size_t bound)
{
    bool missing = false;
    return readDataFile(path, bytes, error, bound, missing);
}

bool readFileIfThere(const std::string &path, std::string &bytes, bool &there, std::string &error)
{
    bool missing = false;
    there = readDataFile(path, bytes, error, kTableBound, missing);
    return there || missing;
}

int openPlainFile(const std::string &path, int flags, std::string &why, bool &notPlain)
{
    if (!storeName(path)) {
        notPlain = true;
        why = kNoSuchName;
        errno = EINVAL;
        return -1;
    }
    return openFile(path, flags, true, why, notPlain);
}

namespace
{

// A store file opened to read: its descriptor, else -1 and how it failed.
int openToRead(const std::string &path, std::string &why, StoreRead &failed)
{
    bool notPlain = false;
    const int fd = openPlainFile(path, O_RDONLY, why, notPlain);
    failed = notPlain          ? StoreRead::NotPlain
             : errno == ENOENT ? StoreRead::Missing
             : errno == EISDIR ? StoreRead::Unread
                               : StoreRead::Unopened;
    return fd;
}

} // namespace

StoreRead checkStoreFile(const std::string &path, std::string &why)
{
    StoreRead failed;
    const int fd = openToRead(path, why, failed);
    if (fd < 0)
        return failed;
    ::close(fd);
    return StoreRead::Read;
}

StoreRead readStoreFile(const std::string &path, std::string &bytes, std::string &why)
{
    bytes.clear();
    StoreRead failed;
    const int fd = openToRead(path, why, failed);
    if (fd < 0)
        return failed;
    int failure = 0;
    if (readAll(fd, storeName(path)->bound, bytes, why, failure))
        return StoreRead::Read;
    return failure ? StoreRead::Unread : StoreRead::NotPlain;
}

bool readKeptOrSample(const std::string &kept, const std::string &sample, std::string &bytes,
                      std::string &from, std::string &error)
{
    from.clear();
    std::string why;
    const StoreRead got = kept.empty() ? StoreRead::Missing : readStoreFile(kept, bytes, why);
    if (got == StoreRead::Read) {
        from = kept;
        return true;
    }
    if (got != StoreRead::Missing) {
        error = "cannot read " + kept + ": " + why +
                (got == StoreRead::NotPlain
                     ? "; korzgw reads a table it keeps from a plain file of that name only, "
                       "never through a link or a second name; nothing was changed. Put "
                       "korzgw's own file in its place, or remove it (rm removes a link or a "
                       "second name, not what it names) to start from the sample's"
                     : "; nothing was changed");
        return false;
    }
    if (sample.empty() || !readFileBytes(sample, bytes, error))
        return sample.empty();
    from = sample;
    return true;
}

bool storeFolder(const std::string &path, bool make, std::string &why)
{
    if (!storeName(path)) {
        why = kNoSuchName;
        return false;
    }
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT || (make && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) ||
            (make && ::lstat(path.c_str(), &st) != 0)) {
            why = std::strerror(errno);
            return false;
        }
        if (!make)
            return true;
    }
    why = S_ISLNK(st.st_mode)    ? "it is a symbolic link"
          : !S_ISDIR(st.st_mode) ? "it is not a folder"
                                 : std::string();
    return why.empty();
}

void makeFolders(const std::string &path)
{
    // Each folder the path names, from its first: "a/b/c" makes "a", "a/b",
    // "a/b/c"; "/a/b" makes "/a", "/a/b".
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        ::mkdir(path.substr(0, at).c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
}

bool replaceFileDurably(const std::string &path, const std::string &bytes, const std::string &temp,
                        std::string &error)
{
    error = refusedAsTorn(path);
    if (!error.empty())
        return false;
    const FileReplacement file{path, bytes, temp};
    if (!writeTemp(file, error))
        return false;
    if (faultAt(path, "rename") || std::rename(temp.c_str(), path.c_str()) != 0) {
        const int failure = errno;
        std::remove(temp.c_str());
        error = "cannot replace " + path + ": " + std::strerror(failure);
        return false;
    }
    // Renamed, but not yet on disk whatever comes: the store is torn.
    if (!syncFolderOf(path, error)) {
        tear(path, error);
        return false;
    }
    return true;
}

bool setAsideDurably(const std::string &path, const std::string &aside, std::string &why)
{
    if (!storeName(path) || !storeName(aside)) {
        why = kNoSuchName;
        return false;
    }
    why = refusedAsTorn(path);
    if (!why.empty())
        return false;
    if (faultAt(path, "rename") || std::rename(path.c_str(), aside.c_str()) != 0) {
        // None there: set aside already.
        if (errno == ENOENT)
            return true;
        why = "cannot rename " + path + " to " + aside + ": " + std::strerror(errno);
        return false;
    }
    if (!syncFolderOf(path, why)) {
        tear(path, why);
        return false;
    }
    return true;
}

bool storeEntryThere(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool syncStoreFolder(const std::string &folder, std::string &why)
{
    return syncFolderOf(folder + "/.", why);
}

bool storeFolderFiles(const std::string &folder, const std::string &tail,
                      std::vector<std::string> &names, std::string &why)
{
    names.clear();
    DIR *dir = ::opendir(folder.c_str());
    if (!dir) {
        why = "cannot read the folder " + folder + ": " + std::strerror(errno);
        return errno == ENOENT;
    }
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > tail.size() &&
            name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
            names.push_back(name);
    }
    const int failure = errno;
    ::closedir(dir);
    if (failure) {
        why = "cannot read the folder " + folder + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

bool writeWhole(int fd, const std::string &bytes, long long at)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = at < 0 ? ::write(fd, bytes.data() + done, bytes.size() - done)
                                 : ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                            off_t(at) + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

int storeFault(const std::string &point)
{
    // Once, before the first point is asked (libfiu's own state).
    static const bool ready = fiu_init(0) == 0;
    if (!ready)
        return 0;
    if (fiu_fail(("store/die/" + point).c_str())) {
        ::kill(::getpid(), SIGKILL);
        ::_exit(137);
    }
    return fiu_fail(("store/fail/" + point).c_str());
}

void tearStore(const std::string &storeDir, const std::string &why)
{
    std::lock_guard<std::mutex> lock(tornMutex);
    tornStores.emplace(storeDir, why);
}

bool appendDurably(int fd, const std::string &path, const std::string &bytes)
{
    return !faultAt(path, "append") && writeWhole(fd, bytes) && !faultAt(path, "appendsync") &&
           ::fdatasync(fd) == 0;
}

bool overwriteInPlace(int fd, const std::string &path, const std::string &bytes)
{
    return !faultAt(path, "overwrite") && writeWhole(fd, bytes, 0);
}

bool enableFaultControl(const std::string &base, std::string &why)
{
    if (fiu_init(0) == 0 && fiu_rc_fifo(base.c_str()) == 0)
        return true;
    why = "cannot take the fault points' commands at " + base + "-" + std::to_string(::getpid()) +
          ".in";
    return false;
}

} // namespace korzgw
