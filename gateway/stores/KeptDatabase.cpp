#include "stores/KeptDatabase.h"

#include "stores/GatewayIo.h"
#include "stores/KeptVfs.h"

#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korzgw
{

namespace
{

// The files SQLite keeps beside a database: its log, the log's index, and
// the rollback journal of a database not yet in log mode.
const char *const kBeside[] = {"-wal", "-shm", "-journal"};

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

KeptDatabase::Statement::~Statement()
{
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

KeptDatabase::Statement &KeptDatabase::Statement::bind(int index, const std::string &text)
{
    // Byte for byte: SQLite keeps a text's bytes as they are, Big5 too.
    if (stmt_ && sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT) !=
                     SQLITE_OK)
        db_.failed(db_.error(sqlite3_errcode(db_.db_)));
    return *this;
}

KeptDatabase::Statement &KeptDatabase::Statement::bindBlob(int index, const std::string &bytes)
{
    // A blob even when empty: an empty one is no NULL.
    if (stmt_ && sqlite3_bind_blob(stmt_, index, bytes.data(), int(bytes.size()),
                                   SQLITE_TRANSIENT) != SQLITE_OK)
        db_.failed(db_.error(sqlite3_errcode(db_.db_)));
    return *this;
}

KeptDatabase::Statement &KeptDatabase::Statement::bind(int index, long long value)
{
    if (stmt_ && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK)
        db_.failed(db_.error(sqlite3_errcode(db_.db_)));
    return *this;
}

bool KeptDatabase::Statement::row()
{
    if (!stmt_)
        return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        db_.failed(db_.error(rc));
    return false;
}

bool KeptDatabase::Statement::run()
{
    if (!stmt_)
        return false;
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        db_.failed(db_.error(rc));
        return false;
    }
    return true;
}

std::string KeptDatabase::Statement::text(int column) const
{
    const void *bytes = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    return bytes ? std::string(static_cast<const char *>(bytes), size_t(size)) : std::string();
}

long long KeptDatabase::Statement::integer(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

bool KeptDatabase::Statement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

KeptDatabase::~KeptDatabase()
{
    close();
}

void KeptDatabase::failed(const std::string &why)
{
    if (failure_.empty())
        failure_ = why;
}

std::string KeptDatabase::damagedPage(long long page)
{
    return "its page " + std::to_string(page) +
           " does not hold what korzgw wrote there (the page's checksum differs)";
}

std::string KeptDatabase::error(int rc) const
{
    const int injected = KeptVfs::takeLastError();
    if (const long long page = KeptVfs::takeDamagedPage())
        return damagedPage(page);
    std::string said = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    const int primary = rc & 0xFF;
    if (primary == SQLITE_CORRUPT)
        return "its structure is damaged (" + said + ")";
    // The system's error where the step that failed was the system's.
    int system = db_ ? sqlite3_system_errno(db_) : 0;
    if (!system)
        system = injected;
    if (system && (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN))
        said += " (" + std::string(std::strerror(system)) + ")";
    return said;
}

bool KeptDatabase::exec(const char *sql, std::string &why)
{
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return true;
    why = error(rc);
    return false;
}

KeptDatabase::Statement KeptDatabase::statement(const char *sql)
{
    if (!db_) {
        failed("the database " + path_ + " is not open");
        return Statement(*this, nullptr);
    }
    sqlite3_stmt *&stmt = statements_[sql];
    if (!stmt && db_ &&
        sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        failed(error(sqlite3_errcode(db_)) + " in \"" + sql + "\"");
        stmt = nullptr;
    }
    return Statement(*this, stmt);
}

bool KeptDatabase::connect(const std::string &file, bool create, std::string &why)
{
    if (!KeptVfs::install(why))
        return false;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) |
                      SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, KeptVfs::name());
    if (rc != SQLITE_OK) {
        why = error(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Nothing reaches the database file but a checkpoint korzgw asks for: a
    // start refused after the open leaves the store as it found it.
    int off = 1;
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &off);
    if (create) {
        int reserved = KeptVfs::kReservedBytes;
        sqlite3_file_control(db_, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved);
    }
    // Every commit synced before it is answered; no page read through a
    // mapping (each passes its checksum); rows that refer to none refused.
    // A database of korzgw's is in log mode since it was made: one found
    // otherwise is refused by its check, never switched (a write).
    return (!create ||
            (exec("PRAGMA page_size=4096", why) && exec("PRAGMA journal_mode=WAL", why))) &&
           exec("PRAGMA mmap_size=0", why) && exec("PRAGMA foreign_keys=ON", why) &&
           exec("PRAGMA synchronous=FULL", why) && exec("PRAGMA cell_size_check=ON", why);
}

bool KeptDatabase::checkWhole(std::string &why)
{
    std::vector<std::string> problems;
    {
        Statement check = statement("PRAGMA quick_check(3)");
        while (check.row()) {
            // One line of korzgw's log: SQLite's own lines joined.
            std::string problem = check.text(0);
            for (char &c : problem)
                if (c == '\n' || c == '\r')
                    c = ' ';
            problems.push_back(problem);
        }
    }
    if (!failure_.empty()) {
        why = failure_;
        return false;
    }
    if (const long long page = KeptVfs::takeDamagedPage()) {
        why = damagedPage(page);
        return false;
    }
    if (problems.size() != 1 || problems.front() != "ok") {
        why = "its structure is damaged:";
        for (const std::string &p : problems)
            why += " " + p + ";";
        why.pop_back();
        return false;
    }
    std::string mode;
    {
        Statement journal = statement("PRAGMA journal_mode");
        if (journal.row())
            mode = journal.text(0);
    }
    if (mode != "wal") {
        why = "it is not in write-ahead-log mode (" + mode + ")";
        return false;
    }
    Statement orphans = statement("PRAGMA foreign_key_check");
    if (orphans.row()) {
        why = "row " + std::to_string(orphans.integer(1)) + " of its table " + orphans.text(0) +
              " refers to no row of " + orphans.text(2);
        return false;
    }
    if (!failure_.empty()) {
        why = failure_;
        return false;
    }
    return true;
}

bool KeptDatabase::open(long long version, std::string &why)
{
    failure_.clear();
    madeFiles_.clear();
    const auto refuse = [&](const std::string &reason) {
        why = "cannot use the database " + path_ + ": " + reason;
        close();
        return false;
    };
    // Only the store's own plain files: never through a link, never one
    // with a second name, never a FIFO or a device.
    std::string reason;
    switch (checkStoreFile(path_, reason)) {
    case StoreRead::Read:
        break;
    case StoreRead::Missing:
        return refuse("it is not there");
    default:
        return refuse(reason);
    }
    for (const char *beside : kBeside) {
        const std::string file = path_ + beside;
        const StoreRead got = checkStoreFile(file, reason);
        if (got == StoreRead::Missing)
            madeFiles_.push_back(file);
        else if (got != StoreRead::Read)
            return refuse(file + ": " + reason);
    }
    if (!connect(path_, false, reason))
        return refuse(reason);
    std::string whole;
    if (!checkWhole(whole))
        return refuse(whole);
    long long kept = -1;
    {
        Statement schema = statement("SELECT value FROM meta WHERE key = 'schema'");
        if (schema.row())
            kept = std::atoll(schema.text(0).c_str());
    }
    if (!failure_.empty())
        return refuse(failure_);
    if (kept != version)
        return refuse("it holds korzgw's tables of version " + std::to_string(kept) +
                      ", not of version " + std::to_string(version));
    return true;
}

bool KeptDatabase::make(const std::string &temp, const std::vector<std::string> &schema,
                        long long version, const std::function<bool()> &fill, std::string &why)
{
    failure_.clear();
    // What lies by the database's own names refuses it before anything is
    // made: it is not to be renamed over, nor opened beside it.
    std::string reason;
    for (const std::string &file :
         {path_, path_ + kBeside[0], path_ + kBeside[1], path_ + kBeside[2]})
        if (checkStoreFile(file, reason) != StoreRead::Missing) {
            why = "cannot make the database " + path_ + ": " + file + " is there (" +
                  (reason.empty() ? std::string("a file") : reason) + ")";
            return false;
        }
    // A temporary database is made fresh: whatever had its names goes (a
    // link itself, never what it names).
    for (const std::string &file : {temp, temp + kBeside[0], temp + kBeside[1], temp + kBeside[2]})
        if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
            why = "cannot make " + temp + ": cannot remove " + file + ": " + std::strerror(errno);
            return false;
        }
    bool made = connect(temp, true, reason);
    if (made) {
        // The schema and its version, then what fill writes: one transaction.
        made = exec("BEGIN IMMEDIATE", reason);
        for (size_t i = 0; made && i < schema.size(); ++i)
            made = exec(schema[i].c_str(), reason);
        if (made) {
            statement("INSERT INTO meta(key, value) VALUES('schema', ?)")
                .bind(1, std::to_string(version))
                .run();
            made = fill() && failure_.empty();
            if (!made)
                reason = failure_;
        }
        made = made && exec("COMMIT", reason);
        // The whole file, the log written into it, synced; the log removed.
        int on = 0;
        made = made && checkpoint(reason);
        if (made)
            sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, &on);
    }
    for (auto &s : statements_)
        sqlite3_finalize(s.second);
    statements_.clear();
    if (db_ && sqlite3_close(db_) != SQLITE_OK && made) {
        made = false;
        reason = error(sqlite3_errcode(db_));
    }
    db_ = nullptr;
    if (!made || !setAsideDurably(temp, path_, reason)) {
        why = "cannot make the database " + temp + ": " + reason;
        for (const std::string &file :
             {temp, temp + kBeside[0], temp + kBeside[1], temp + kBeside[2]})
            ::unlink(file.c_str());
        return false;
    }
    return open(version, why);
}

bool KeptDatabase::checkpoint(std::string &why)
{
    int log = 0, moved = 0;
    const int rc =
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log, &moved);
    if (rc == SQLITE_OK)
        return true;
    why = "the checkpoint of " + path_ + " failed: " + error(rc);
    return false;
}

bool KeptDatabase::change(const std::function<bool()> &fill, std::string &why)
{
    failure_.clear();
    const std::string store = folderOf(path_);
    const std::string torn = tornStore(store);
    if (!torn.empty()) {
        why = "cannot write " + path_ + ": the store is torn (" + torn +
              "); nothing more is written until korzgw starts again";
        return false;
    }
    if (!db_) {
        why = "cannot write " + path_ + ": it is not open";
        return false;
    }
    std::string reason;
    if (!exec("BEGIN IMMEDIATE", reason)) {
        why = "cannot write " + path_ + ": " + reason + "; nothing was changed";
        return false;
    }
    if (!fill() || !failure_.empty()) {
        reason = failure_;
        exec("ROLLBACK", why);
        why = "cannot write " + path_ + ": " + reason + "; nothing was changed";
        return false;
    }
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        reason = error(rc);
        if (!sqlite3_get_autocommit(db_))
            exec("ROLLBACK", why);
        why = "cannot write " + path_ + ": " + reason;
        if (KeptVfs::takeFailedSync()) {
            tearStore(store, "the commit's sync of " + path_ + " failed (" + reason +
                                 "): the disk may hold it or not");
            why += "; the disk may hold the change or not: korzgw stops before it answers";
        } else {
            why += "; nothing was changed";
        }
        return false;
    }
    return true;
}

void KeptDatabase::accept()
{
    accepted_ = true;
    std::string why;
    if (db_ && !checkpoint(why) && log_)
        log_(why + "; the log keeps what the database file lacks");
}

void KeptDatabase::close()
{
    for (auto &s : statements_)
        sqlite3_finalize(s.second);
    statements_.clear();
    if (!db_)
        return;
    if (accepted_) {
        // A clean stop: the log goes into the database file and is removed.
        int on = 0;
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, &on);
    }
    sqlite3_close(db_);
    db_ = nullptr;
    // A refused start takes back the files its open made: the log's index,
    // and a log or journal that holds nothing.
    if (!accepted_)
        for (const std::string &file : madeFiles_) {
            struct stat st;
            const bool index = file.compare(file.size() - 4, 4, "-shm") == 0;
            if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                (index || st.st_size == 0))
                ::unlink(file.c_str());
        }
    madeFiles_.clear();
}

} // namespace korzgw
