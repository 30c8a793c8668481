/*
 * Wraps the platform's default SQLite VFS so that every file the database opens goes through the
 * functions here. xOpen places the platform's own file right after a KeptFile in the block SQLite
 * allocates and tags it as database, log or other. Each I/O method then forwards to that real
 * file. Writes, syncs, truncates, opens and deletes first ask a fault point. Pages of the main
 * database file are stamped with a checksum on write and checked on read once its header shows the
 * eight reserved bytes. Failures land in three process-wide atomics, shared by every connection
 * using this VFS, which the take functions read and clear.
 */
#include "stores/KeptVfs.h"

#include "stores/GatewayIo.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace korzgw
{

namespace
{

// Page number (1-based) of the first checksum failure since the last takeDamagedPage; 0 is kept
// for none, which is why page numbers start at 1.
std::atomic<long long> damagedPage{0};
// Set only by xSync, when a file other than the main database fails to sync.
std::atomic<bool> failedSync{false};
// Errno-style number of the last fault point that fired; xGetLastError returns it ahead of the
// platform's own error until takeLastError clears it.
std::atomic<int> lastFailure{0};

// The platform VFS that everything forwards to; it is non-null only once install has registered
// this one.
sqlite3_vfs *base = nullptr;

// What a file of the database is to the fault points and the checksums.
enum class Kind { Database, Log, Other };

// SQLite allocates szOsFile bytes per open file, and install sets that to sizeof(KeptFile) plus
// the platform's size, so the platform's file lives directly after this struct.
struct KeptFile {
    sqlite3_file file; // first: SQLite sees a KeptFile as its sqlite3_file
    sqlite3_file *real;
    Kind kind;
    // From the database's header: its page size and the bytes each page
    // keeps; a page is checksummed once these say there is room for it.
    int pageSize;
    int reserved;
};

KeptFile *kept(sqlite3_file *f)
{
    return reinterpret_cast<KeptFile *>(f);
}

// The step's fault point: the number it fails with (0 when off), kept as
// the last error.
int fault(const char *step)
{
    const int failure = storeFault(std::string("db/") + step);
    if (failure)
        lastFailure = failure;
    return failure;
}

void readHeader(KeptFile *f, const unsigned char *header)
{
    // Bytes 16-17 of an SQLite header hold the page size big-endian, with 1 standing for 65536,
    // which two bytes cannot hold; byte 20 holds the reserved bytes per page. For example, 0x10
    // 0x00 gives 4096.
    const int size = (header[16] << 8) | header[17];
    f->pageSize = size == 1 ? 65536 : size;
    f->reserved = header[20];
}

// Only whole, aligned pages of the main file count. A database without exactly eight reserved
// bytes, or one whose header has not been seen (pageSize 0), passes through unchecked. With
// 4096-byte pages, a 4096-byte read at 8192 is checked, while a 100-byte header read at 0 is not.
bool checksummed(const KeptFile *f, int amount, sqlite3_int64 offset)
{
    return f->kind == Kind::Database && f->pageSize >= 512 &&
           f->reserved == KeptVfs::kReservedBytes && amount == f->pageSize &&
           offset % f->pageSize == 0;
}

// FNV-1a over the page but its last eight bytes, eight bytes at a time.
uint64_t checksum(const unsigned char *page, int size)
{
    uint64_t h = 14695981039346656037ULL;
    // For 4096-byte pages this is 511 words: the hash covers bytes 0 to 4087, and the sum fills
    // bytes 4088 to 4095.
    const int words = (size - KeptVfs::kReservedBytes) / 8;
    for (int i = 0; i < words; ++i) {
        uint64_t w;
        std::memcpy(&w, page + i * 8, 8);
        h = (h ^ w) * 1099511628211ULL;
        h ^= h >> 29;
    }
    return h;
}

void putChecksum(unsigned char *page, int size)
{
    const uint64_t sum = checksum(page, size);
    // The sum is stored least significant byte first, the same order in which checksumHolds
    // compares it.
    for (int i = 0; i < 8; ++i)
        page[size - 8 + i] = static_cast<unsigned char>(sum >> (8 * i));
}

bool checksumHolds(const unsigned char *page, int size)
{
    const uint64_t sum = checksum(page, size);
    for (int i = 0; i < 8; ++i)
        if (page[size - 8 + i] != static_cast<unsigned char>(sum >> (8 * i)))
            return false;
    return true;
}

int xClose(sqlite3_file *f)
{
    return kept(f)->real->pMethods->xClose(kept(f)->real);
}

int xRead(sqlite3_file *f, void *buf, int amount, sqlite3_int64 offset)
{
    KeptFile *k = kept(f);
    const int rc = k->real->pMethods->xRead(k->real, buf, amount, offset);
    if (rc != SQLITE_OK)
        return rc;
    const unsigned char *bytes = static_cast<const unsigned char *>(buf);
    // The header is taken from this very read before the check below, so page 1 is checked against
    // the layout it carries itself.
    if (k->kind == Kind::Database && offset == 0 && amount >= 100)
        readHeader(k, bytes);
    if (checksummed(k, amount, offset) && !checksumHolds(bytes, amount)) {
        long long none = 0;
        // Compare-exchange from 0 keeps only the first damaged page until it is taken. For
        // example, offset 8192 with 4096-byte pages records page 3. SQLITE_IOERR_DATA makes SQLite
        // fail the statement instead of using the bytes.
        damagedPage.compare_exchange_strong(none, offset / k->pageSize + 1);
        return SQLITE_IOERR_DATA;
    }
    return SQLITE_OK;
}

int xWrite(sqlite3_file *f, const void *buf, int amount, sqlite3_int64 offset)
{
    KeptFile *k = kept(f);
    const bool database = k->kind == Kind::Database;
    // The main file is written here under the checkpoint fault point. An injected ENOSPC becomes
    // SQLITE_FULL so that SQLite reports a full disk; any other number becomes a write error.
    if (const int failure = fault(database ? "checkpoint" : "write"))
        return failure == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    // A new database's first page sets the layout here, so every page written after it to the same
    // file gets stamped.
    if (database && offset == 0 && amount >= 100)
        readHeader(k, static_cast<const unsigned char *>(buf));
    if (!checksummed(k, amount, offset))
        return k->real->pMethods->xWrite(k->real, buf, amount, offset);
    // The buffer is SQLite's and const, so the checksum is written into a copy.
    std::vector<unsigned char> page(static_cast<const unsigned char *>(buf),
                                    static_cast<const unsigned char *>(buf) + amount);
    putChecksum(page.data(), amount);
    return k->real->pMethods->xWrite(k->real, page.data(), amount, offset);
}

int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    if (fault("truncate"))
        return SQLITE_IOERR_TRUNCATE;
    return kept(f)->real->pMethods->xTruncate(kept(f)->real, size);
}

int xSync(sqlite3_file *f, int flags)
{
    KeptFile *k = kept(f);
    const bool database = k->kind == Kind::Database;
    // The main file's sync shares the checkpoint fault point with its writes; every other file
    // uses "sync".
    int rc = fault(database ? "checkpoint" : "sync") ? SQLITE_IOERR_FSYNC
                                                     : k->real->pMethods->xSync(k->real, flags);
    // A log that could not be synced holds what the disk may or may not
    // have: whoever reads the database next may find the commit or not.
    if (rc != SQLITE_OK && !database)
        failedSync = true;
    return rc;
}

int xFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return kept(f)->real->pMethods->xFileSize(kept(f)->real, size);
}

int xLock(sqlite3_file *f, int lock)
{
    return kept(f)->real->pMethods->xLock(kept(f)->real, lock);
}

int xUnlock(sqlite3_file *f, int lock)
{
    return kept(f)->real->pMethods->xUnlock(kept(f)->real, lock);
}

int xCheckReservedLock(sqlite3_file *f, int *out)
{
    return kept(f)->real->pMethods->xCheckReservedLock(kept(f)->real, out);
}

int xFileControl(sqlite3_file *f, int op, void *arg)
{
    return kept(f)->real->pMethods->xFileControl(kept(f)->real, op, arg);
}

int xSectorSize(sqlite3_file *f)
{
    return kept(f)->real->pMethods->xSectorSize(kept(f)->real);
}

int xDeviceCharacteristics(sqlite3_file *f)
{
    return kept(f)->real->pMethods->xDeviceCharacteristics(kept(f)->real);
}

int xShmMap(sqlite3_file *f, int page, int size, int extend, void volatile **out)
{
    return kept(f)->real->pMethods->xShmMap(kept(f)->real, page, size, extend, out);
}

int xShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return kept(f)->real->pMethods->xShmLock(kept(f)->real, offset, n, flags);
}

void xShmBarrier(sqlite3_file *f)
{
    kept(f)->real->pMethods->xShmBarrier(kept(f)->real);
}

int xShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return kept(f)->real->pMethods->xShmUnmap(kept(f)->real, deleteFlag);
}

// No page is read through a mapping: every one passes its checksum.
int xFetch(sqlite3_file *, sqlite3_int64, int, void **out)
{
    *out = nullptr;
    // A null page with SQLITE_OK makes SQLite fall back to xRead for that page.
    return SQLITE_OK;
}

int xUnfetch(sqlite3_file *, sqlite3_int64, void *)
{
    return SQLITE_OK;
}

const sqlite3_io_methods kMethods = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    xFetch,
    xUnfetch,
};

int xOpen(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    KeptFile *k = kept(f);
    // SQLite calls xClose only when pMethods is set, so it stays null until the platform's open
    // succeeds or leaves a file that needs closing. A fault at "open" therefore closes nothing.
    k->file.pMethods = nullptr;
    // The platform's file sits in the same allocation, right after the KeptFile.
    k->real = reinterpret_cast<sqlite3_file *>(k + 1);
    // The main journal and the WAL count as the log; temp and other files are Other and are never
    // checksummed.
    k->kind = (flags & SQLITE_OPEN_MAIN_DB)                            ? Kind::Database
              : (flags & (SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) ? Kind::Log
                                                                       : Kind::Other;
    k->pageSize = 0;
    k->reserved = 0;
    if (fault("open"))
        return SQLITE_CANTOPEN;
    const int rc = base->xOpen(base, name, k->real, flags, outFlags);
    if (rc == SQLITE_OK || k->real->pMethods)
        k->file.pMethods = &kMethods;
    return rc;
}

int xDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    if (fault("delete"))
        return SQLITE_IOERR_DELETE;
    return base->xDelete(base, name, syncDir);
}

int xAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return base->xAccess(base, name, flags, out);
}

int xFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return base->xFullPathname(base, name, size, out);
}

// Extensions cannot be loaded through this VFS: a null handle makes any load fail, and xDlError
// supplies the text.
void *xDlOpen(sqlite3_vfs *, const char *)
{
    return nullptr;
}

void xDlError(sqlite3_vfs *, int size, char *out)
{
    std::snprintf(out, size_t(size), "korzgw's database loads no extension");
}

void (*xDlSym(sqlite3_vfs *, void *, const char *))(void)
{
    return nullptr;
}

void xDlClose(sqlite3_vfs *, void *) {}

int xRandomness(sqlite3_vfs *, int size, char *out)
{
    return base->xRandomness(base, size, out);
}

int xSleep(sqlite3_vfs *, int micros)
{
    return base->xSleep(base, micros);
}

int xCurrentTime(sqlite3_vfs *, double *now)
{
    return base->xCurrentTime(base, now);
}

// The system's error of the step that failed: a fault point's own, else
// the platform's.
int xGetLastError(sqlite3_vfs *, int size, char *out)
{
    const int failure = lastFailure.load();
    if (failure)
        return failure;
    return base->xGetLastError ? base->xGetLastError(base, size, out) : 0;
}

int xCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now)
{
    return base->xCurrentTimeInt64(base, now);
}

sqlite3_vfs vfs;

} // namespace

namespace KeptVfs
{

const char *name()
{
    return "korzgw";
}

bool install(std::string &why)
{
    // base is set only after registration succeeds, so a call after a success returns at once, and
    // a failed call can be tried again.
    if (base)
        return true;
    sqlite3_vfs *platform = sqlite3_vfs_find(nullptr);
    // Version 2 or later is required because xCurrentTimeInt64 is forwarded to the platform's.
    if (!platform || platform->iVersion < 2) {
        why = "SQLite has no default VFS of version 2 or later to build on";
        return false;
    }
    base = platform;
    // Declared as version 2, so the version 3 system-call hooks stay unset.
    vfs.iVersion = 2;
    vfs.szOsFile = int(sizeof(KeptFile)) + platform->szOsFile;
    vfs.mxPathname = platform->mxPathname;
    vfs.zName = name();
    vfs.xOpen = xOpen;
    vfs.xDelete = xDelete;
    vfs.xAccess = xAccess;
    vfs.xFullPathname = xFullPathname;
    vfs.xDlOpen = xDlOpen;
    vfs.xDlError = xDlError;
    vfs.xDlSym = xDlSym;
    vfs.xDlClose = xDlClose;
    vfs.xRandomness = xRandomness;
    vfs.xSleep = xSleep;
    vfs.xCurrentTime = xCurrentTime;
    vfs.xGetLastError = xGetLastError;
    vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    // Registered without being made the default, so only connections that name it use it.
    const int rc = sqlite3_vfs_register(&vfs, 0);
    if (rc != SQLITE_OK) {
        base = nullptr;
        why = std::string("cannot register korzgw's VFS: ") + sqlite3_errstr(rc);
        return false;
    }
    return true;
}

long long takeDamagedPage()
{
    // Exchange reads and clears in one step, so a failure recorded concurrently is not lost
    // between the read and the reset.
    return damagedPage.exchange(0);
}

bool takeFailedSync()
{
    return failedSync.exchange(false);
}

int takeLastError()
{
    return lastFailure.exchange(0);
}

} // namespace KeptVfs

} // namespace korzgw
