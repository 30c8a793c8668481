#include "exchange/UserAdmin.h"

#include "exchange/QuotaBook.h"
#include "stores/CsvTable.h"
#include "stores/GatewayIo.h"
#include "stores/GatewayText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace korzgw
{

namespace
{

// A field of the user file's lines (not a record: the file's own layout).
struct Span {
    size_t pos, len;
};

const unsigned long long kManager = 1ULL << 31;
const unsigned long long kAccountAdmin = 1ULL << 19;
// The rights of the four desks (bits 0-3: FRA, IRS, bond forward, bond
// option) and the firm's markets in reverse order (bit 3 FRA ... bit 0).
const unsigned long long kDeskRights = 0xFULL;

// A field of a record that is long enough for it.
std::string cut(const std::string &rec, const FieldSpot &f)
{
    return rec.substr(f.at, f.width);
}

bool digitsOrBlank(const std::string &s)
{
    const std::string t = trimBlanks(s);
    return t.find_first_not_of("0123456789") == std::string::npos &&
           (t.empty() || t == s.substr(0, t.size()));
}

// Text the user window can type: no control byte (a line end, a tab, NUL),
// which would also break the lines of the user and quota files.
bool typable(const std::string &s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

unsigned long long rightsOf(const std::string &text)
{
    return std::strtoull(text.c_str(), nullptr, 10);
}

bool maintains(unsigned long long rights)
{
    return (rights & (kManager | kAccountAdmin)) != 0;
}

unsigned long long firmDesks(const GatewayData &data, const std::string &firm)
{
    const GatewayFirm *f = data.findFirm(firm);
    const unsigned long long markets = f ? rightsOf(f->brokerType) : 0;
    unsigned long long desks = 0;
    for (int bit = 0; bit < 4; ++bit)
        if (markets & (1ULL << (3 - bit)))
            desks |= 1ULL << bit;
    return desks;
}

std::string put(std::string line, Span s, const std::string &value)
{
    line.replace(s.pos, s.len, fitBig5(value, s.len));
    return line;
}

// The user table as korzgw keeps it: its day, then a line per user.
const CsvForm kKeptUsersForm = {{keyColumn("user"),
                                 {"password"},
                                 {"firm"},
                                 {"disabled", CsvCell::Flag},
                                 {"loginKind"},
                                 {"userType", CsvCell::Digits},
                                 {"userName"},
                                 {"userNumber", CsvCell::Digits, CsvCount::OneOrBlank},
                                 {"pending", CsvCell::Flag},
                                 {"nextUserType", CsvCell::Digits, CsvCount::OneOrBlank},
                                 {"nextStatus"},
                                 {"eLastName"},
                                 {"eFirstName"},
                                 {"telArea"},
                                 {"telNumber"},
                                 {"telExt"},
                                 // The highest number korzgw gave in the user's firm,
                                 // a removed user's too (blank in a table written
                                 // before it was kept: the highest present one).
                                 {"numberedUpTo", CsvCell::Digits, CsvCount::OneOrBlank, true}},
                                true,
                                true};

long numberOf(const std::string &text)
{
    return std::strtol(text.c_str(), nullptr, 10);
}

} // namespace

UserAdmin::Fields::Fields(RecordFields &f)
{
    update = f.shape("0401");
    id = f.spot("0401", "UserID");
    password = f.spot("0401", "NewPassword");
    firm = f.spot("0401", "UserFirm");
    name = f.spot("0401", "UserChineseName");
    lastName = f.spot("0401", "UserLastName");
    firstName = f.spot("0401", "UserFirstName");
    telArea = f.spot("0401", "TelArea");
    tel = f.spot("0401", "TelNumber");
    telExt = f.spot("0401", "TelExt");
    rights = f.spot("0401", "UserRights");
    statusToday = f.spot("0401", "UserStatus");
    statusNext = f.spot("0401", "UserNextStatus");
    action = f.spot("0401", "UpdateAction");
    updated = f.shape("0402");
    query = f.shape("0593");
    answer = f.shape("0594");
    file = f.spot("0594", "FileCode");
    header = f.header().length;
}

UserAdmin::UserAdmin(ExchangeLogic &logic, KeptTables *kept, Log log)
    : logic_(logic), f_(logic.fields()), kept_(kept), log_(std::move(log)), removal_(logic)
{
}

std::string UserAdmin::today() const
{
    const LocalTime t = logic_.now();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year, t.month, t.day);
    return buf;
}

bool UserAdmin::readOlder(const std::string &file, std::vector<GatewayUser> &users,
                          std::string &day, std::string &error)
{
    CsvTable table;
    if (!table.loadKeptOrSample(file, std::string(), kKeptUsersForm, error))
        return false;
    if (table.from().empty()) // none kept: the sample users of today
        return true;
    day = table.day();
    for (size_t r = 0; r < table.rowCount(); ++r) {
        GatewayUser u;
        u.id = table.cell(r, "user");
        if (u.id.empty())
            return table.refuse(r, "a user without ID", error);
        u.password = table.cell(r, "password");
        u.firm = table.cell(r, "firm");
        if (!logic_.data().findFirm(u.firm))
            return table.refuse(r, "no firm " + u.firm, error);
        u.disabled = table.cell(r, "disabled") == "Y";
        const std::string kind = table.cell(r, "loginKind");
        if (kind != "N" && kind != "F")
            return table.refuse(r, "the login kind is neither N nor F", error);
        u.loginKind = kind[0];
        u.userType = table.cell(r, "userType");
        u.userName = table.cell(r, "userName");
        u.userNumber = table.cell(r, "userNumber");
        u.pending = table.cell(r, "pending") == "Y";
        u.nextUserType = table.cell(r, "nextUserType");
        const std::string next = table.cell(r, "nextStatus");
        if (next.size() > 1 ||
            (next.size() == 1 && std::string("ASFD").find(next) == std::string::npos))
            return table.refuse(r, "the next status is none of A, S, F and D", error);
        u.nextStatus = next.empty() ? 0 : next[0];
        u.eLastName = table.cell(r, "eLastName");
        u.eFirstName = table.cell(r, "eFirstName");
        u.telArea = table.cell(r, "telArea");
        u.telNumber = table.cell(r, "telNumber");
        u.telExt = table.cell(r, "telExt");
        for (const GatewayUser &other : users)
            if (other.id == u.id)
                return table.refuse(r, "a second user " + u.id, error);
        long &numbered = numbered_[u.firm];
        numbered =
            std::max({numbered, numberOf(u.userNumber), numberOf(table.cell(r, "numberedUpTo"))});
        // The sample's quotas are the sample's person's: a later person of
        // the ID (another number) has none of them.
        const GatewayUser *sample = logic_.data().findUser(u.id);
        if (sample && sample->firm == u.firm && sample->userNumber == u.userNumber)
            u.quotas = sample->quotas;
        users.push_back(u);
    }
    return true;
}

bool UserAdmin::start(const KeptSource &source, std::string &error)
{
    day_ = today();
    // The numbers given so far: every user's of the sample, and of what
    // korzgw keeps, which remembers those of persons removed since.
    for (const GatewayUser &u : logic_.data().users())
        numbered_[u.firm] = std::max(numbered_[u.firm], numberOf(u.userNumber));
    std::vector<GatewayUser> users;
    std::string day;
    if (source.database) {
        const KeptState &state = *source.database;
        for (const auto &n : state.numbered)
            numbered_[n.first] = std::max(numbered_[n.first], n.second);
        users = state.users;
        day = state.day;
    } else if (!source.older.empty()) {
        if (!readOlder(source.olderTable("users.csv"), users, day, error))
            return false;
    }
    // Without a kept table: the sample's users of today.
    if (day.empty()) {
        if (!kept_)
            return true;
        users = logic_.data().users();
    }
    for (const GatewayUser &u : users)
        if (!logic_.data().findFirm(u.firm)) {
            error = "cannot use the database: its user " + u.id + " is of no firm " + u.firm +
                    " korzgw knows (data folder's firms.csv); nothing was changed";
            return false;
        }
    // A person without a number (kept before korzgw kept one) gets his
    // firm's next: a person is his number from now on.
    for (GatewayUser &u : users)
        if (u.userNumber.empty()) {
            long &numbered = numbered_[u.firm];
            if (numbered == 0)
                numbered = numberOf(u.firm) * 10000;
            u.userNumber = padLeft(std::to_string(++numbered), 5, '0');
            if (log_)
                log_("users: " + u.id + " of " + u.firm + " is numbered " + u.userNumber);
        }
    if (!day.empty() && day < day_) {
        turnedAtStart_ = turnDay(users);
        turned_ = true;
        if (log_)
            log_("users: a new day " + day_ + " after " + day + ": " +
                 std::to_string(turnedAtStart_.changed) + " users changed");
    }
    logic_.mutableData().setUsers(users);
    return true;
}

GatewayUser *UserAdmin::ownerOf(const std::string &id)
{
    if (GatewayUser *u = logic_.mutableData().findUser(id))
        return u;
    for (GatewayUser &u : turnedAtStart_.removed)
        if (u.id == id)
            return &u;
    return nullptr;
}

void UserAdmin::keptState(KeptState &state) const
{
    state.day = day_;
    state.users = logic_.data().users();
    state.removed = turnedAtStart_.removed;
    state.numbered = numbered_;
}

bool UserAdmin::keep(std::string &error)
{
    if (!kept_ || !turned_)
        return true;
    if (!kept_->change([&] { putTurn(logic_.data().users(), turnedAtStart_, day_); }, error))
        return false;
    turned_ = false;
    return true;
}

bool UserAdmin::commit(const std::function<void()> &write, const std::function<void()> &apply,
                       std::string &error)
{
    if (kept_ && !kept_->change(write, error))
        return false;
    apply();
    return true;
}

std::string UserAdmin::kept(const GatewayUser &changed, bool inserted, const std::string &what)
{
    std::string error;
    const long number = numberOf(changed.userNumber);
    const bool counts = inserted && number > numbered_[changed.firm];
    if (!commit(
            [&] {
                kept_->putPerson(changed);
                if (counts)
                    kept_->putNumbered(changed.firm, number);
            },
            [&] {
                GatewayData &data = logic_.mutableData();
                if (inserted)
                    data.addUser(changed);
                else
                    *data.findPerson(changed.id, changed.userNumber) = changed;
                if (counts)
                    numbered_[changed.firm] = number;
            },
            error)) {
        if (log_)
            log_("users: " + error);
        return UserUpdateError::NotKept;
    }
    if (log_)
        log_(what);
    return "0000";
}

int UserAdmin::nextDay(std::vector<Envelope> &out, std::string &error)
{
    std::vector<GatewayUser> users = logic_.data().users();
    const Turn turn = turnDay(users);
    const std::string day = today();
    std::set<std::string> removed;
    for (const GatewayUser &u : turn.removed)
        removed.insert(u.id);
    // One transaction: each person it changed, each it removed (his status;
    // his quotas and profile stay his), the day.
    if (!commit([&] { putTurn(users, turn, day); },
                [&] {
                    logic_.mutableData().setUsers(std::move(users));
                    day_ = day;
                },
                error)) {
        if (log_)
            log_("users: " + error);
        return -1;
    }
    removal_.forget(removed, out);
    return turn.changed;
}

void UserAdmin::putTurn(const std::vector<GatewayUser> &users, const Turn &turn,
                        const std::string &day) const
{
    for (size_t i : turn.touched)
        kept_->putPerson(users[i]);
    for (const GatewayUser &u : turn.removed)
        kept_->putPerson(u, true);
    kept_->putDay(day);
}

UserAdmin::Turn UserAdmin::turnDay(std::vector<GatewayUser> &users) const
{
    Turn turn;
    std::vector<GatewayUser> kept;
    kept.reserve(users.size());
    for (GatewayUser &u : users) {
        const bool changes =
            u.pending || u.nextStatus || (!u.nextUserType.empty() && u.nextUserType != u.userType);
        turn.changed += changes ? 1 : 0;
        if (u.nextStatus == 'D') {
            turn.removed.push_back(u);
            continue;
        }
        u.pending = false;
        if (!u.nextUserType.empty())
            u.userType = u.nextUserType;
        if (u.nextStatus) {
            u.disabled = u.nextStatus == 'S';
            u.loginKind = u.nextStatus == 'F' ? 'F' : 'N';
        }
        // A next type equal to today's is no change, but it is written.
        if (changes || !u.nextUserType.empty())
            turn.touched.push_back(kept.size());
        u.nextUserType.clear();
        u.nextStatus = 0;
        kept.push_back(u);
    }
    users = std::move(kept);
    return turn;
}

void UserAdmin::install(FileCatalog &catalog)
{
    catalog.putUserFile(fileCode(), [this](const std::string &user, std::string &bytes) {
        const GatewayUser *u = logic_.data().findUser(user);
        if (u)
            bytes = userFile(u->firm);
        return u != nullptr;
    });
    logic_.setHandler("0593", [this](ExchangeLogic &, const Request &req,
                                     std::vector<Envelope> &out) { userQuery(req, out); });
    logic_.setHandler(
        "0401", [this](ExchangeLogic &, const Request &req, std::vector<Envelope> &out) {
            const std::string error = update(req.user, req.record);
            logic_.send(out, req.terminal, logic_.record(f_.updated, req.formID(), error));
        });
}

void UserAdmin::userQuery(const Request &req, std::vector<Envelope> &out) const
{
    // The request in its layout, or the header alone (what the deal query
    // windows of a client whose layouts gave the request no byte sent).
    const size_t size = req.record.size();
    if (size != f_.query.length && size != f_.header) {
        if (log_)
            log_("users: 0593 of " + std::to_string(size) + " characters refused");
        logic_.send(out, req.terminal,
                    logic_.record(f_.answer, req.formID(), UserUpdateError::QueryFormat));
        return;
    }
    logic_.send(out, req.terminal,
                logic_.record(f_.answer, req.formID(), "0000").set(f_.file, fileCode()));
}

std::string UserAdmin::userFile(const std::string &firm) const
{
    std::string file;
    for (const GatewayUser &u : logic_.data().users()) {
        if (u.firm != firm)
            continue;
        std::string line(111, ' ');
        line = put(line, {0, 4}, u.firm);
        line = put(line, {20, 5}, u.userNumber);
        line = put(line, {25, 8}, u.id);
        line = put(line, {41, 10}, u.userName);
        line = put(line, {51, 8}, u.eLastName);
        line = put(line, {59, 12}, u.eFirstName);
        line = put(line, {71, 3}, u.telArea);
        line = put(line, {74, 10}, u.telNumber);
        line = put(line, {84, 5}, u.telExt);
        const unsigned long long today = u.pending ? 0 : rightsOf(u.userType);
        const unsigned long long next =
            u.nextUserType.empty() ? rightsOf(u.userType) : rightsOf(u.nextUserType);
        line = put(line, {89, 10}, padLeft(std::to_string(today), 10, '0'));
        line = put(line, {99, 10}, padLeft(std::to_string(next), 10, '0'));
        line[109] = u.status();
        line[110] = u.nextStatus ? u.nextStatus : u.pending ? 'A' : u.status();
        file += line + "\r\n";
    }
    return file;
}

void UserAdmin::takeNames(GatewayUser &u, const std::string &rec) const
{
    u.userName = trimBlanks(cut(rec, f_.name));
    u.eLastName = trimBlanks(cut(rec, f_.lastName));
    u.eFirstName = trimBlanks(cut(rec, f_.firstName));
    u.telArea = trimBlanks(cut(rec, f_.telArea));
    u.telNumber = trimBlanks(cut(rec, f_.tel));
    u.telExt = trimBlanks(cut(rec, f_.telExt));
}

std::string UserAdmin::update(const std::string &byUser, const std::string &rec)
{
    GatewayData &data = logic_.mutableData();
    const GatewayUser *found = data.findUser(byUser);
    if (!found)
        return UserUpdateError::NoRight;
    // A copy: an insert moves the table's users.
    const GatewayUser byCopy = *found;
    const GatewayUser *by = &byCopy;
    if (rec.size() < f_.update.length) {
        if (log_)
            log_("users: 0401 of " + std::to_string(rec.size()) + " characters refused");
        return UserUpdateError::Format;
    }
    const char action = rec[f_.action.at];
    const std::string id = trimBlanks(cut(rec, f_.id));
    const std::string password = trimBlanks(cut(rec, f_.password));
    const std::string firm = cut(rec, f_.firm);
    const std::string rightsText = trimBlanks(cut(rec, f_.rights));
    const char nextStatus = rec[f_.statusNext.at];
    if ((action != 'I' && action != 'M' && action != 'D') || id.empty() || rightsText.empty() ||
        rightsText.find_first_not_of("0123456789") != std::string::npos || rightsText.size() > 10 ||
        !digitsOrBlank(cut(rec, f_.telArea)) || !digitsOrBlank(cut(rec, f_.tel)) ||
        !digitsOrBlank(cut(rec, f_.telExt)))
        return UserUpdateError::Format;
    // Any ID the user window takes is kept, whatever it holds but control
    // bytes; so are the names.
    for (const FieldSpot *f : {&f_.id, &f_.password, &f_.name, &f_.lastName, &f_.firstName})
        if (!typable(cut(rec, *f)))
            return UserUpdateError::Format;
    const unsigned long long byRights = rightsOf(by->userType);
    const bool maintainer = maintains(byRights) && by->status() != 'F';
    const bool own = id == by->id;
    // A first login changes his own line only, and must change the password.
    if (by->status() == 'F' && (!own || action != 'M'))
        return UserUpdateError::NoRight;
    if (by->status() == 'F' && password.empty())
        return UserUpdateError::PasswordMustChange;

    // Rights for the next day: never the company manager's, only desks the
    // firm may trade.
    const unsigned long long asked = rightsOf(rightsText);
    auto nextRights = [&](unsigned long long keptManager) {
        const unsigned long long others = asked & ~kManager & ~kDeskRights;
        return std::to_string(keptManager | others | (asked & firmDesks(data, firm)));
    };

    if (action == 'I') {
        if (!maintainer || firm != by->firm)
            return UserUpdateError::NoRight;
        if (data.findUser(id))
            return UserUpdateError::IdTaken;
        if (password.empty() || id.size() > 8 || !(nextStatus == 'A' || nextStatus == 'S'))
            return UserUpdateError::Format;
        GatewayUser u;
        u.id = id;
        u.password = password;
        u.firm = firm;
        takeNames(u, rec);
        u.pending = true;
        u.userType = "0";
        u.nextUserType = nextRights(0);
        u.nextStatus = nextStatus;
        // The firm's next number: after the highest it ever gave, a removed
        // user's too, so that a number names one person only.
        const auto given = numbered_.find(firm);
        long number = given == numbered_.end() ? 0 : given->second;
        if (number == 0)
            number = numberOf(firm) * 10000;
        if (number >= 99998)
            return UserUpdateError::Format;
        u.userNumber = padLeft(std::to_string(number + 1), 5, '0');
        return kept(u, true,
                    "users: " + by->id + " adds " + id + " of " + firm + " from the next day");
    }

    const GatewayUser *target = data.findUser(id);
    if (!target || target->firm != firm)
        return UserUpdateError::NotFound;
    // The change is made on a copy of the user, taken once it is kept.
    GatewayUser changed = *target;
    const bool targetManager =
        ((rightsOf(target->userType) | rightsOf(target->nextUserType)) & kManager) != 0;
    if (action == 'D') {
        if (!maintainer || firm != by->firm)
            return UserUpdateError::NoRight;
        if (targetManager && !(byRights & kManager))
            return UserUpdateError::ManagerOnly;
        changed.nextStatus = 'D';
        return kept(changed, false, "users: " + by->id + " deletes " + id + " from the next day");
    }
    // Modify: a maintainer of the firm, or the user himself (his name,
    // telephone and password only).
    const bool firmMaintainer = maintainer && firm == by->firm;
    if (!firmMaintainer && !own)
        return UserUpdateError::NoRight;
    if (targetManager && !own && !(byRights & kManager))
        return UserUpdateError::ManagerOnly;
    const bool setsRights = firmMaintainer && !(own && targetManager && !(byRights & kManager));
    if (setsRights &&
        (nextStatus == ' ' || std::string("ASDF").find(nextStatus) == std::string::npos))
        return UserUpdateError::Format;
    // Today's status acts at once: active or suspended (a first login is
    // never chosen, only kept). A user added today has none yet.
    const char statusToday = rec[f_.statusToday.at];
    const bool setsToday = setsRights && !target->pending && statusToday != target->status();
    if (setsToday && statusToday != 'A' && statusToday != 'S')
        return UserUpdateError::Format;
    takeNames(changed, rec);
    if (!password.empty()) {
        changed.password = password;
        // The first login's password is set: he works from his next login on.
        if (changed.loginKind == 'F') {
            changed.loginKind = 'N';
            if (changed.nextStatus == 'F')
                changed.nextStatus = 'A';
        }
    }
    std::string said = "users: " + by->id + " changes " + id;
    if (setsToday) {
        // A first login made active no longer has to change his password; one
        // suspended and made active again still has to.
        if (statusToday == 'A' && changed.status() == 'F')
            changed.loginKind = 'N';
        changed.disabled = statusToday == 'S';
        said += (statusToday == 'S' ? ", suspended" : ", active") + std::string(" from now on");
    }
    if (setsRights) {
        const unsigned long long keptManager =
            (changed.nextUserType.empty() ? rightsOf(changed.userType)
                                          : rightsOf(changed.nextUserType)) &
            kManager;
        changed.nextUserType = nextRights(keptManager);
        changed.nextStatus = nextStatus == changed.status() && !changed.pending ? 0 : nextStatus;
    }
    return kept(changed, false, said);
}

} // namespace korzgw
