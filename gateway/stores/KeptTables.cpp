/*
 * Maps korzgw's kept state onto the tables of one SQLite database reached through KeptDatabase:
 * the schema, writing a whole state into a new database, reading it back, and the per-table writes
 * a change runs. make writes every part of a KeptState through the put methods inside
 * KeptDatabase::make's single transaction, then reads the result back. open checks the database
 * first and reads it the same way. The put methods never look at their results: a failing
 * statement records its error as the database's failure, which change, make and read check
 * afterwards. Statements are cached by the address of their SQL text, which is why composed texts
 * are kept in function-local statics.
 */
#include "stores/KeptTables.h"

#include "stores/GatewayIo.h"

#include <cstdlib>
#include <cstring>

namespace korzgw
{

namespace
{

// The schema: its rules are the store's (a quota or a profile of no person,
// two live persons of one ID, a value the records cannot carry are refused
// when written, and found by the start's check).
const std::vector<std::string> &schema()
{
    // Builds ", q0 INTEGER NOT NULL CHECK(q0 BETWEEN 0 AND 999999999999)" and so on for each of
    // the kQuotaCount columns. Each quota is limited to at most twelve digits.
    static const std::string quotas = [] {
        std::string q;
        for (size_t i = 0; i < kQuotaCount; ++i)
            q += ", q" + std::to_string(i) + " INTEGER NOT NULL CHECK(q" + std::to_string(i) +
                 " BETWEEN 0 AND 999999999999)";
        return q;
    }();
    // live_ids lets a removed person share an ID with a live one, but no two live persons share
    // one. Trader quotas and profiles must name an existing person, since connect turns foreign
    // keys on. Dealer quotas and suspended lists only need two distinct firms.
    static const std::vector<std::string> statements = {
        "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)",
        "CREATE TABLE persons(firm TEXT NOT NULL, number TEXT NOT NULL, id TEXT NOT NULL, "
        "password TEXT NOT NULL, disabled INTEGER NOT NULL CHECK(disabled IN (0, 1)), "
        "login_kind TEXT NOT NULL CHECK(login_kind IN ('N', 'F')), "
        "user_type TEXT NOT NULL, user_name TEXT NOT NULL, "
        "pending INTEGER NOT NULL CHECK(pending IN (0, 1)), next_user_type TEXT NOT NULL, "
        "next_status TEXT NOT NULL CHECK(next_status IN ('', 'A', 'S', 'F', 'D')), "
        "e_last_name TEXT NOT NULL, e_first_name TEXT NOT NULL, tel_area TEXT NOT NULL, "
        "tel_number TEXT NOT NULL, tel_ext TEXT NOT NULL, "
        "removed INTEGER NOT NULL CHECK(removed IN (0, 1)), "
        "CHECK(id <> '' AND number <> ''), PRIMARY KEY(firm, number))",
        "CREATE UNIQUE INDEX live_ids ON persons(id) WHERE removed = 0",
        "CREATE TABLE numbered(firm TEXT PRIMARY KEY, up_to INTEGER NOT NULL "
        "CHECK(up_to BETWEEN 0 AND 99999))",
        "CREATE TABLE trader_quotas(firm TEXT NOT NULL, number TEXT NOT NULL" + quotas +
            ", PRIMARY KEY(firm, number), FOREIGN KEY(firm, number) REFERENCES persons(firm, "
            "number))",
        "CREATE TABLE dealer_quotas(firm TEXT NOT NULL, dealer TEXT NOT NULL" + quotas +
            ", CHECK(firm <> dealer), PRIMARY KEY(firm, dealer))",
        "CREATE TABLE suspended(firm TEXT NOT NULL, product TEXT NOT NULL "
        "CHECK(product IN ('FRA', 'IRS', 'FOR', 'OPT')), dealer TEXT NOT NULL, "
        "CHECK(firm <> dealer), PRIMARY KEY(firm, product, dealer))",
        "CREATE TABLE ranges(firm TEXT PRIMARY KEY, fra INTEGER NOT NULL CHECK(fra BETWEEN 0 AND "
        "999), irs INTEGER NOT NULL CHECK(irs BETWEEN 0 AND 999), fwd INTEGER NOT NULL "
        "CHECK(fwd BETWEEN 0 AND 999), opt INTEGER NOT NULL CHECK(opt BETWEEN 0 AND 999))",
        "CREATE TABLE profiles(firm TEXT NOT NULL, number TEXT NOT NULL, bytes BLOB NOT NULL "
        "CHECK(length(bytes) BETWEEN 1 AND " +
            std::to_string(kProfileBound) +
            "), PRIMARY KEY(firm, number), FOREIGN KEY(firm, number) REFERENCES persons(firm, "
            "number))",
    };
    return statements;
}

// This order fixes the indexes personOfRow reads (0 to 15) and putPerson's bind positions (1 to
// 16). read adds removed at 16 and the quotas after it.
const char *const kPersonColumns =
    "firm, number, id, password, disabled, login_kind, user_type, user_name, pending, "
    "next_user_type, next_status, e_last_name, e_first_name, tel_area, tel_number, tel_ext";

// A person of a row of persons in kPersonColumns' order.
GatewayUser personOfRow(const KeptDatabase::Statement &row)
{
    GatewayUser u;
    u.firm = row.text(0);
    u.userNumber = row.text(1);
    u.id = row.text(2);
    u.password = row.text(3);
    u.disabled = row.integer(4) != 0;
    const std::string kind = row.text(5);
    u.loginKind = kind.empty() ? 'N' : kind[0];
    u.userType = row.text(6);
    u.userName = row.text(7);
    u.pending = row.integer(8) != 0;
    u.nextUserType = row.text(9);
    const std::string next = row.text(10);
    // A next status of 0 is written by putPerson as an empty text and comes back as 0 here, so it
    // round-trips.
    u.nextStatus = next.empty() ? 0 : next[0];
    u.eLastName = row.text(11);
    u.eFirstName = row.text(12);
    u.telArea = row.text(13);
    u.telNumber = row.text(14);
    u.telExt = row.text(15);
    return u;
}

// Each entry has a leading comma so it can follow a fixed column list. quotaPlaces gives the same
// count of ", ?" for the values.
std::string quotaColumns()
{
    std::string q;
    for (size_t i = 0; i < kQuotaCount; ++i)
        q += ", q" + std::to_string(i);
    return q;
}

std::string quotaPlaces()
{
    std::string q;
    for (size_t i = 0; i < kQuotaCount; ++i)
        q += ", ?";
    return q;
}

} // namespace

KeptTables::KeptTables(std::string storeDir, Log log)
    : db_(storeDir + "/" + fileName(), std::move(log)), temp_(storeDir + "/" + tempName())
{
}

bool KeptTables::there() const
{
    std::string why;
    return checkStoreFile(db_.path(), why) != StoreRead::Missing;
}

bool KeptTables::open(KeptState &state, std::string &why)
{
    // read runs only after db_.open has checked the file, its structure and the schema version.
    return db_.open(kVersion, why) && readOpened(state, why);
}

bool KeptTables::readOpened(KeptState &state, std::string &why)
{
    // A failed read closes the connection, so a failed open leaves nothing open. The reason gets
    // the database's name in front, as open's own reasons do.
    if (read(state, why))
        return true;
    why = "cannot use the database " + db_.path() + ": " + why;
    db_.close();
    return false;
}

bool KeptTables::make(const KeptState &state, std::string &why)
{
    // Persons go in before their trader quotas and profiles, since with foreign keys on those rows
    // must name an existing person. The lambda always returns true: a failing statement is caught
    // through the database's failure instead.
    const auto fill = [&] {
        putDay(state.day);
        for (const GatewayUser &u : state.users) {
            putPerson(u);
            putTraderQuotas(u);
        }
        for (const GatewayUser &u : state.removed) {
            putPerson(u, true);
            putTraderQuotas(u);
        }
        for (const auto &n : state.numbered)
            putNumbered(n.first, n.second);
        for (const auto &q : state.dealerQuotas)
            putDealerQuotas(q.first.first, q.first.second, q.second);
        if (state.quotasKept)
            putQuotasKept();
        for (const auto &l : state.suspended)
            putSuspended(l.first.first, l.first.second, l.second);
        for (const auto &r : state.ranges)
            putRanges(r.first, r.second);
        for (const auto &p : state.profiles)
            putProfile(p.first, p.second);
        if (!state.takenOver.empty())
            putTakenOver(state.takenOver);
        return true;
    };
    // made only proves that the new database reads back. The caller's state is not touched.
    KeptState made;
    return db_.make(temp_, schema(), kVersion, fill, why) && readOpened(made, why);
}

bool KeptTables::read(KeptState &state, std::string &why)
{
    // The failure is cleared so that only this read's errors count.
    state = KeptState();
    db_.clearFailure();
    {
        KeptDatabase::Statement meta = db_.statement("SELECT key, value FROM meta");
        while (meta.row()) {
            const std::string key = meta.text(0);
            // Only day and quotas-kept are read here, and quotas-kept counts by being present,
            // whatever its value. taken-over is fetched by takenOver().
            if (key == "day")
                state.day = meta.text(1);
            else if (key == "quotas-kept")
                state.quotasKept = true;
        }
    }
    {
        // The LEFT JOIN gives NULLs to a person with no quotas row, and a NULL read as an integer
        // would be 0. The last column therefore says whether a row matched. With kQuotaCount 3:
        // columns 0 to 15 are the person, 16 is removed, 17 to 19 are the quotas and 20 is the
        // flag.
        static const std::string sql = std::string("SELECT ") + kPersonColumns + ", removed" +
                                       quotaColumns() +
                                       ", trader_quotas.firm IS NOT NULL FROM persons LEFT JOIN "
                                       "trader_quotas USING (firm, number) ORDER BY persons.rowid";
        KeptDatabase::Statement persons = db_.statement(sql.c_str());
        while (persons.row()) {
            GatewayUser u = personOfRow(persons);
            // Quotas come back as decimal texts, the form putTraderQuotas parses with atoll.
            if (persons.integer(17 + int(kQuotaCount)) != 0)
                for (size_t i = 0; i < kQuotaCount; ++i)
                    u.quotas.push_back(std::to_string(persons.integer(17 + int(i))));
            (persons.integer(16) ? state.removed : state.users).push_back(u);
        }
    }
    {
        KeptDatabase::Statement numbered = db_.statement("SELECT firm, up_to FROM numbered");
        while (numbered.row())
            state.numbered[numbered.text(0)] = long(numbered.integer(1));
    }
    {
        static const std::string sql =
            "SELECT firm, dealer" + quotaColumns() + " FROM dealer_quotas";
        KeptDatabase::Statement dealers = db_.statement(sql.c_str());
        while (dealers.row()) {
            KeptQuotas &q = state.dealerQuotas[{dealers.text(0), dealers.text(1)}];
            for (size_t i = 0; i < kQuotaCount; ++i)
                q[i] = dealers.integer(2 + int(i));
        }
    }
    {
        // ORDER BY keeps each list's dealers sorted, whatever order putSuspended inserted them in.
        KeptDatabase::Statement lists = db_.statement(
            "SELECT firm, product, dealer FROM suspended ORDER BY firm, product, dealer");
        while (lists.row())
            state.suspended[{lists.text(0), lists.text(1)}].push_back(lists.text(2));
    }
    {
        KeptDatabase::Statement ranges =
            db_.statement("SELECT firm, fra, irs, fwd, opt FROM ranges");
        while (ranges.row()) {
            KeptRanges &r = state.ranges[ranges.text(0)];
            // Reads r.size() columns after firm, in the order fra, irs, fwd, opt. This matches
            // ranges[0] to ranges[3] as putRanges writes them.
            for (size_t p = 0; p < r.size(); ++p)
                r[p] = int(ranges.integer(1 + int(p)));
        }
    }
    // A step that fails ends its loop early. The first error the database kept becomes the reason.
    why = db_.failure();
    return why.empty();
}

bool KeptTables::change(const std::function<void()> &fill, std::string &why)
{
    // fill's statements report only through the database's failure, which KeptDatabase::change
    // checks after fill, so the wrapper can return true.
    return db_.change(
        [&] {
            fill();
            return true;
        },
        why);
}

void KeptTables::putMeta(const std::string &key, const std::string &value)
{
    // A key written again replaces its value.
    db_.statement("INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)")
        .bind(1, key)
        .bind(2, value)
        .run();
}

void KeptTables::putDay(const std::string &day)
{
    putMeta("day", day);
}

void KeptTables::putQuotasKept()
{
    putMeta("quotas-kept", "Y");
}

void KeptTables::putTakenOver(const std::string &folder)
{
    putMeta("taken-over", folder);
}

std::string KeptTables::takenOver()
{
    // Clears the failure so that an earlier statement's error does not count. Both a missing key
    // and a failed step give an empty text.
    db_.clearFailure();
    KeptDatabase::Statement meta = db_.statement("SELECT value FROM meta WHERE key = 'taken-over'");
    return meta.row() ? meta.text(0) : std::string();
}

void KeptTables::putPerson(const GatewayUser &u, bool removed)
{
    // Bind positions follow kPersonColumns, with removed last at 17. Replacing on (firm, number)
    // keeps one row per person. A live ID already held by another live person is refused by
    // live_ids and shows up as the failure.
    static const std::string sql = std::string("INSERT OR REPLACE INTO persons(") + kPersonColumns +
                                   ", removed) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                   "?, ?, ?)";
    db_.statement(sql.c_str())
        .bind(1, u.firm)
        .bind(2, u.userNumber)
        .bind(3, u.id)
        .bind(4, u.password)
        .bind(5, u.disabled ? 1LL : 0LL)
        .bind(6, std::string(1, u.loginKind))
        .bind(7, u.userType)
        .bind(8, u.userName)
        .bind(9, u.pending ? 1LL : 0LL)
        .bind(10, u.nextUserType)
        .bind(11, u.nextStatus ? std::string(1, u.nextStatus) : std::string())
        .bind(12, u.eLastName)
        .bind(13, u.eFirstName)
        .bind(14, u.telArea)
        .bind(15, u.telNumber)
        .bind(16, u.telExt)
        .bind(17, removed ? 1LL : 0LL)
        .run();
}

void KeptTables::putNumbered(const std::string &firm, long upTo)
{
    db_.statement("INSERT OR REPLACE INTO numbered(firm, up_to) VALUES(?, ?)")
        .bind(1, firm)
        .bind(2, static_cast<long long>(upTo))
        .run();
}

void KeptTables::putTraderQuotas(const GatewayUser &u)
{
    // A person with no quotas has its quotas row deleted rather than written. read then finds no
    // match and leaves the quotas empty.
    if (u.quotas.empty()) {
        db_.statement("DELETE FROM trader_quotas WHERE firm = ? AND number = ?")
            .bind(1, u.firm)
            .bind(2, u.userNumber)
            .run();
        return;
    }
    static const std::string sql = "INSERT OR REPLACE INTO trader_quotas(firm, number" +
                                   quotaColumns() + ") VALUES(?, ?" + quotaPlaces() + ")";
    KeptDatabase::Statement put = db_.statement(sql.c_str());
    put.bind(1, u.firm).bind(2, u.userNumber);
    for (size_t i = 0; i < kQuotaCount; ++i)
        put.bind(3 + int(i), i < u.quotas.size() ? std::atoll(u.quotas[i].c_str()) : 0LL);
    put.run();
}

void KeptTables::putDealerQuotas(const std::string &firm, const std::string &dealer,
                                 const KeptQuotas &quotas)
{
    static const std::string sql = "INSERT OR REPLACE INTO dealer_quotas(firm, dealer" +
                                   quotaColumns() + ") VALUES(?, ?" + quotaPlaces() + ")";
    KeptDatabase::Statement put = db_.statement(sql.c_str());
    put.bind(1, firm).bind(2, dealer);
    for (size_t i = 0; i < kQuotaCount; ++i)
        put.bind(3 + int(i), quotas[i]);
    put.run();
}

void KeptTables::putSuspended(const std::string &firm, const std::string &product,
                              const std::vector<std::string> &dealers)
{
    // The whole (firm, product) list is replaced: first deleted, then each dealer inserted. An
    // empty list leaves no rows. A dealer named twice fails the primary key and shows up as the
    // failure.
    db_.statement("DELETE FROM suspended WHERE firm = ? AND product = ?")
        .bind(1, firm)
        .bind(2, product)
        .run();
    for (const std::string &dealer : dealers) {
        // Each pass gets the same cached statement. The previous pass's Statement reset it and
        // cleared its bindings when it went out of scope.
        KeptDatabase::Statement put =
            db_.statement("INSERT INTO suspended(firm, product, dealer) VALUES(?, ?, ?)");
        put.bind(1, firm).bind(2, product).bind(3, dealer).run();
    }
}

void KeptTables::putRanges(const std::string &firm, const KeptRanges &ranges)
{
    db_.statement("INSERT OR REPLACE INTO ranges(firm, fra, irs, fwd, opt) VALUES(?, ?, ?, ?, ?)")
        .bind(1, firm)
        .bind(2, static_cast<long long>(ranges[0]))
        .bind(3, static_cast<long long>(ranges[1]))
        .bind(4, static_cast<long long>(ranges[2]))
        .bind(5, static_cast<long long>(ranges[3]))
        .run();
}

void KeptTables::putProfile(const PersonKey &person, const std::string &bytes)
{
    // bindBlob keeps an empty text as a blob, which the length check (1 to kProfileBound) then
    // refuses.
    db_.statement("INSERT OR REPLACE INTO profiles(firm, number, bytes) VALUES(?, ?, ?)")
        .bind(1, person.first)
        .bind(2, person.second)
        .bindBlob(3, bytes)
        .run();
}

bool KeptTables::profile(const PersonKey &person, std::string &bytes, bool &there, std::string &why)
{
    bytes.clear();
    db_.clearFailure();
    // A read that fails (a test's way to a copy korzgw holds and cannot send).
    if (const int failure = storeFault("db/read")) {
        // storeFault's non-zero result is taken as a system error number for the reason.
        why = std::strerror(failure);
        return false;
    }
    KeptDatabase::Statement get =
        db_.statement("SELECT bytes FROM profiles WHERE firm = ? AND number = ?");
    get.bind(1, person.first).bind(2, person.second);
    // there is false both when no row matches and when the step failed. why tells the two apart,
    // and bytes stays empty either way.
    there = get.row();
    if (there)
        bytes = get.text(0);
    why = db_.failure();
    return why.empty();
}

} // namespace korzgw
