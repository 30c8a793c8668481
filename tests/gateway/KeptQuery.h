// What korzgw's database holds, as an operator reads it: a query on a
// read-only connection, its rows as lines of fields joined by "|", as
// `sqlite3 -readonly STORE/korzgw.db 'select ...'` prints them. With korzgw
// running (or killed) its log is read too; stopped, the database file alone,
// as it lies, so that nothing is made beside it.
#ifndef KORZTEST_KEPTQUERY_H
#define KORZTEST_KEPTQUERY_H

#include <sqlite3.h>

#include <string>
#include <unistd.h>

namespace korztest
{

inline std::string keptQuery(const std::string &store, const std::string &sql)
{
    sqlite3 *db = nullptr;
    std::string rows;
    const bool logged = ::access((store + "/korzgw.db-wal").c_str(), F_OK) == 0;
    const std::string uri = "file:" + store + "/korzgw.db" + (logged ? "" : "?immutable=1");
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK) {
        rows = std::string("cannot open: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        rows = std::string("cannot query: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            const void *bytes = sqlite3_column_blob(stmt, c);
            rows += (c ? "|" : "") + (bytes ? std::string(static_cast<const char *>(bytes),
                                                          size_t(sqlite3_column_bytes(stmt, c)))
                                            : std::string());
        }
        rows += "\n";
    }
    if (rc != SQLITE_DONE)
        rows += std::string("error: ") + sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

} // namespace korztest

#endif
