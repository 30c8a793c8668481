// The firm's users as user maintenance keeps them: the user file request
// (0593 -> 0594 and the firm's user file "UXX"), the user update (0401 ->
// 0402) with who may change whom, today's and the next day's rights and
// status, the day change, and the user table kept for the next start.
#ifndef KORZGW_USERADMIN_H
#define KORZGW_USERADMIN_H

#include "exchange/ExchangeLogic.h"
#include "exchange/UserRemoval.h"
#include "stores/FileCatalog.h"
#include "stores/GatewayIo.h"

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

    // keepFile: where the user table and its day are kept ("" keeps nothing).
    UserAdmin(ExchangeLogic &logic, std::string keepFile, Log log = {});

    // Loads the kept table in place of the sample users, and starts the
    // next day when korzgw starts on a later date than the table's. False
    // with a reason for a kept table that cannot be read. Writes nothing:
    // a start that is refused later leaves the table as it was.
    bool start(std::string &error);
    // Whether the users came from the kept table: it is then the record of
    // every removal, and what a kept table or a stored profile holds of an
    // ID it lacks is a removal's not yet written.
    bool fromStore() const { return fromStore_; }
    // Keeps the table as start() made it and finishes every removal it
    // records (korzgw's start goes on): this start's day turn's, and one
    // killed before its owned files were written. False with the reason when
    // they cannot be written.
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
    void userQuery(const Request &req, std::vector<Envelope> &out) const;
    // The user table kept as users, of the day, removing these users: every
    // file of the change on disk, then memory takes it. False with the
    // reason, memory as the files are, when it could not be written.
    bool keepUsers(std::vector<GatewayUser> users, const std::string &day,
                   const std::set<std::string> &removed, std::string &error);
    // The files of a change: the user table first (the record: once it is
    // on disk the removed users are gone, and a start finishes what
    // follows), then what the removal of these users takes with them.
    void changeFiles(const std::vector<GatewayUser> &users, const std::string &day,
                     const std::set<std::string> &removed, std::vector<FileReplacement> &files,
                     std::vector<FileAside> &asides) const;
    std::string tableText(const std::vector<GatewayUser> &users, const std::string &day) const;
    // The highest number given in the firm, the users' own among them (0:
    // none yet).
    long numberedIn(const std::string &firm, const std::vector<GatewayUser> &users) const;
    void saidAside(const std::vector<FileAside> &asides) const;
    // The next day's changes made to users; how many changed, and the
    // users it removes.
    int turnDay(std::vector<GatewayUser> &users, std::set<std::string> &removed) const;
    // The names and telephone an update (0401) carries.
    void takeNames(GatewayUser &u, const std::string &rec) const;
    // The answer of a change made to users: "0000" once kept.
    std::string kept(std::vector<GatewayUser> users, const std::string &what);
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
    std::string keepFile_;
    Log log_;
    std::string day_;
    bool fromStore_ = false;
    UserRemoval removal_;
    // The highest user number korzgw gave in each firm: a number is never
    // given twice, so that it names one person (kept in the user table).
    std::map<std::string, long> numbered_;
    // The users this start's day turn removed, until keep() writes it.
    std::set<std::string> removedAtStart_;
};

} // namespace korzgw

#endif
