// korzgw's one database (SQLite, through KeptVfs): opened under the store's
// lock, in write-ahead-log mode with every commit synced (synchronous=FULL),
// checked whole before it is used, and changed one transaction at a time.
// What it holds is KeptTables' affair; this is the connection.
#ifndef KORZGW_KEPTDATABASE_H
#define KORZGW_KEPTDATABASE_H

#include <functional>
#include <map>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace korzgw
{

class KeptDatabase
{
  public:
    // A prepared statement of the database: bound, stepped through its rows.
    // Texts go in and out byte for byte (Big5, any byte), as texts: an
    // operator's query compares them so.
    class Statement
    {
      public:
        Statement(KeptDatabase &db, sqlite3_stmt *stmt) : db_(db), stmt_(stmt) {}
        ~Statement();
        Statement(const Statement &) = delete;
        Statement &operator=(const Statement &) = delete;
        Statement(Statement &&other) noexcept : db_(other.db_), stmt_(other.stmt_)
        {
            other.stmt_ = nullptr;
        }
        Statement &bind(int index, const std::string &text);
        Statement &bindBlob(int index, const std::string &bytes);
        Statement &bind(int index, long long value);
        // The next row: false at the end or on an error (the database's
        // failure then says why).
        bool row();
        // Runs it to its end: false on an error.
        bool run();
        std::string text(int column) const;
        long long integer(int column) const;
        bool isNull(int column) const;

      private:
        KeptDatabase &db_;
        sqlite3_stmt *stmt_;
    };

    using Log = std::function<void(const std::string &)>;
    // path: the database file in korzgw's store; log: where a checkpoint
    // that failed is said (the commit before it stands).
    explicit KeptDatabase(std::string path, Log log = {})
        : path_(std::move(path)), log_(std::move(log))
    {
    }
    ~KeptDatabase();
    KeptDatabase(const KeptDatabase &) = delete;
    KeptDatabase &operator=(const KeptDatabase &) = delete;

    const std::string &path() const { return path_; }

    // Opens the database the store holds, checked first: the file and its
    // log plain files of korzgw's store, every page's checksum and the
    // database's own structure (quick_check), the schema's version, no row
    // that refers to none (foreign keys). False with the reason, which names
    // the file; the store is then left as it was found.
    bool open(long long version, std::string &why);
    // Makes the database anew under the temporary name temp (whatever had
    // that name goes first): the schema's statements and fill's in one
    // transaction, the whole file synced, then renamed to its own name and
    // opened. Until that rename the store holds no database: a kill leaves
    // only the temporary file, which the next make replaces.
    bool make(const std::string &temp, const std::vector<std::string> &schema, long long version,
              const std::function<bool()> &fill, std::string &why);
    bool isOpen() const { return db_ != nullptr; }
    // The start is accepted: what the log holds (of a korzgw that was
    // killed) goes into the database file now, and at close, when the log is
    // removed.
    void accept();
    // Closes it; a refused start removes the log files it made itself.
    void close();

    // One transaction: fill's statements, committed (its pages written to
    // the log and the log synced; the log goes into the database file at the
    // next start, at close, and when it has grown to a thousand pages). False
    // with the reason when the transaction could not be committed (nothing of
    // it is in the database then), or when the sync of its commit failed:
    // what is on disk is then not known, the store is torn (tornStore()) and
    // korzgw stops before it answers. The reason says which ("; nothing was
    // changed" or that the disk may hold it).
    bool change(const std::function<bool()> &fill, std::string &why);

    // A statement of the connection, prepared once.
    Statement statement(const char *sql);
    // The first error of the statements since the last transaction began
    // (empty: none).
    const std::string &failure() const { return failure_; }
    void failed(const std::string &why);
    void clearFailure() { failure_.clear(); }

  private:
    // The connection to file, its settings made; false with why.
    bool connect(const std::string &file, bool create, std::string &why);
    bool exec(const char *sql, std::string &why);
    // The connection's error in words, the damaged page or the system's
    // error with it.
    std::string error(int rc) const;
    static std::string damagedPage(long long page);
    bool checkpoint(std::string &why);
    bool checkWhole(std::string &why);

    std::string path_;
    Log log_;
    sqlite3 *db_ = nullptr;
    bool accepted_ = false;
    // The log files there were before the open: those it made go again with
    // a refused start.
    std::vector<std::string> madeFiles_;
    std::map<const char *, sqlite3_stmt *> statements_;
    std::string failure_;
};

} // namespace korzgw

#endif
