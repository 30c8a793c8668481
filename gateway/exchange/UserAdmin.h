// The firm's users as user maintenance keeps them: the user file request
// (0593 -> 0594 and the firm's user file "UXX"), the user update (0401 ->
// 0402) with who may change whom, today's and the next day's rights and
// status, the day change; each person korzgw numbered kept in its database,
// a removed one too (a removal is his status there).
#ifndef KORZGW_USERADMIN_H
#define KORZGW_USERADMIN_H

#include "exchange/ExchangeLogic.h"
#include "exchange/UserRemoval.h"
#include "stores/FileCatalog.h"
#include "stores/GatewayIo.h"
#include "stores/KeptTables.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace korzgw
{

namespace UserUpdateError
{
const char *const Format = "0002";
const char *const NotFound = "0003";
const char *const NoRight = "0004";
const char *const IdTaken = "0014";
const char *const PasswordMustChange = "0015";
const char *const ManagerOnly = "0016";
// The user table could not be kept: "主機資料庫錯誤", as the other kept
// tables answer; nothing was changed.
const char *const NotKept = "9002";
// A user file request (0593) that is not one: a code of its own, since the
// deal query windows read "0002" in 0594 as "no right".
const char *const QueryFormat = "0017";
} // namespace UserUpdateError

class UserAdmin
{
  public:
    using Log = std::function<void(const std::string &)>;

    // kept: korzgw's database, where every change of the users is committed
    // before it is answered (none keeps nothing).
    UserAdmin(ExchangeLogic &logic, KeptTables *kept, Log log = {});

    // The users from where the start takes them (the database's, an older
    // store's user table, else the sample's), and the next day started when
    // korzgw starts on a later date than theirs. False with a reason for an
    // older table that cannot be read. Writes nothing: a start refused later
    // leaves the store as it was.
    bool start(const KeptSource &source, std::string &error);
    // The user of the ID or a person this start's day turn removed (an older
    // store's quotas and profiles are taken over for both); null for none.
    GatewayUser *ownerOf(const std::string &id);
    // What the users are to the database made at this start: the live and
    // removed persons, the numbers given, the day.
    void keptState(KeptState &state) const;
    // Commits the day turn of this start to the database it was read from
    // (korzgw's start goes on). False with the reason when it cannot.
    bool keep(std::string &error);
    // The handlers of 0593 and 0401, and the user file in the catalog.
    void install(FileCatalog &catalog);

    // The next day: inserts, deletions, rights and status changes take
    // effect; what goes to the users because of it (a removed user's quotes
    // leaving the books) is added to out. Answers how many users changed;
    // -1 with the reason when the change could not be kept (nothing changed
    // then).
    int nextDay(std::vector<Envelope> &out, std::string &error);

    // What a user's removal takes with him (UserRemoval), in the step that
    // removes him.
    UserRemoval &removal() { return removal_; }

    // The firm's user file (Big5 lines of 111 bytes, CR LF).
    std::string userFile(const std::string &firm) const;
    // The 0402 error code of an update by this user ("0000" when applied).
    std::string update(const std::string &byUser, const std::string &record);

    static const char *fileCode() { return "UXX"; }

  private:
    // The users turned to the next day: the day's changes made to users, how
    // many changed; those it changed and those it removes.
    struct Turn {
        int changed = 0;
        std::vector<size_t> touched;
        std::vector<GatewayUser> removed;
    };
    Turn turnDay(std::vector<GatewayUser> &users) const;
    // The rows of a day turned (users as it left them), of the day.
    void putTurn(const std::vector<GatewayUser> &users, const Turn &turn,
                 const std::string &day) const;
    // Commits write's rows and, once committed, lets apply change memory:
    // false with the reason (nothing changed) when the commit failed.
    bool commit(const std::function<void()> &write, const std::function<void()> &apply,
                std::string &error);
    bool readOlder(const std::string &file, std::vector<GatewayUser> &users, std::string &day,
                   std::string &error);
    void userQuery(const Request &req, std::vector<Envelope> &out) const;
    // The names and telephone an update (0401) carries.
    void takeNames(GatewayUser &u, const std::string &rec) const;
    // The answer of a change of the user (inserted: a new person): "0000"
    // once committed.
    std::string kept(const GatewayUser &changed, bool inserted, const std::string &what);
    std::string today() const;

    // Where the fields of the user records lie, resolved by name when the
    // user table is made: the update (0401) and its answer (0402), the user
    // file request (0593) and its answer (0594).
    struct Fields {
        explicit Fields(RecordFields &f);
        RecordShape update;
        FieldSpot id, password, firm, name, lastName, firstName, telArea, tel, telExt, rights,
            statusToday, statusNext, action;
        RecordShape updated, query, answer;
        FieldSpot file;
        size_t header = 0;
    };

    ExchangeLogic &logic_;
    const Fields f_;
    KeptTables *kept_;
    Log log_;
    std::string day_;
    UserRemoval removal_;
    // The highest user number korzgw gave in each firm: a number is never
    // given twice, so that it names one person (kept in the database).
    std::map<std::string, long> numbered_;
    // What this start's day turn changed, until keep() commits it.
    Turn turnedAtStart_;
    bool turned_ = false;
};

} // namespace korzgw

#endif
