/*
 * ExchangeLogic is the gateway's front for client records. Each record from a terminal becomes a
 * Request. Login (0201) and logout (0203) are answered here, and every other function code goes to
 * the handler installed for it, with outgoing records gathered as envelopes. Who is on which
 * terminal is kept in terminalByUser_ and userByTerminal_, with numberOn_ holding the user number
 * of the person who logged in there. Logins of removed users, wrong-password counts and locks, and
 * the callers' one-shot failures shape what a record gets back. Each user's day numbers persist
 * through the day store's "numbers" section, and every time and date follows the injected clock.
 */
#include "exchange/ExchangeLogic.h"

#include "stores/GatewayText.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace korzgw
{

// The error code of the logged-out notice a removed user's terminal gets, and of every refusal of
// what that terminal sends until it logs in again or out.
const char *const kRemovedUser = "0004";

namespace
{

// Truncates, then pads with spaces to exactly len: "AB" at 4 gives "AB  ", "ABCDE" at 4 gives
// "ABCD".
std::string padRight(const std::string &s, size_t len)
{
    std::string r = s.substr(0, len);
    r.resize(len, ' ');
    return r;
}

// Entries of wrong passwords kept at most; older ones give way.
const size_t kMaxTracked = 4096;

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t daysFromCivil(int y, int m, int d)
{
    // Counting years from March puts the leap day at a year's end, so the day of the year needs no
    // leap test.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years as well.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Traced for 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, and
    // 4*146097+135080-719468 = 0.
    return era * 146097 + doe - 719468;
}

// The usual answer to a request: the next function code.
std::string replyCode(const std::string &funCode)
{
    // atoi gives 0 for a non-numeric code, so the reply is "0001"; 9999 wraps to "0000". "0201"
    // gives "0202", the login reply, and "0203" gives "0204", the logged-out record.
    int code = std::atoi(funCode.c_str());
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", (code + 1) % 10000);
    return buf;
}

// A user's last number of a key, as the day store keeps it.
DayStore::Entry numberEntry(const std::string &user, const std::string &key, int number)
{
    // The key holds only user and key, so a later put for the same pair replaces the single line
    // instead of adding one.
    return DayStore::Entry{DayStore::fields({user, key}),
                           {DayStore::fields({user, key, std::to_string(number)})}};
}

} // namespace

LocalTime ExchangeLogic::systemClock()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // Host local time; tm_year counts from 1900 and tm_mon from 0, hence the corrections below.
    localtime_r(&now, &tm);
    LocalTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    return t;
}

ExchangeLogic::ExchangeLogic(GatewayData data, const RecordLayouts &layouts, Clock clock)
    : data_(std::move(data)), clock_(std::move(clock)), fields_(layouts), clientFrame_(layouts)
{
    // Field spots are looked up once from the layouts: the login request (0201), its reply (0202)
    // and the logged-out record (0204).
    login_.user = fields_.spot("0201", "UserID");
    login_.password = fields_.spot("0201", "Password");
    login_.firm = fields_.spot("0201", "BrokerID");
    login_.version = fields_.spot("0201", "Version");
    login_.reply = fields_.shape("0202");
    login_.kind = fields_.spot("0202", "LoginKind");
    login_.requiredVersion = fields_.spot("0202", "Version");
    login_.loggedOut = fields_.shape("0204");
    // One line per user and key: user, key, the last number he used.
    dayStore_.addSection(
        "numbers",
        [this](std::vector<DayStore::Entry> &entries) {
            // Saving writes one entry per user and key.
            for (const auto &user : dayNumbers_)
                for (const auto &key : user.second)
                    entries.push_back(numberEntry(user.first, key.first, key.second));
        },
        [this](const std::vector<std::string> &lines, std::function<void()> &take,
               std::string &error) {
            // Every line is checked before anything changes; only a fully valid section hands back
            // take, which then replaces dayNumbers_, so a failing load leaves the current numbers
            // as they were.
            std::map<std::string, std::map<std::string, int>> kept;
            std::vector<std::string> f;
            for (const std::string &line : lines) {
                // At most nine digits keeps atoi within int (999999999 fits); an empty field or
                // any other character rejects the whole section.
                if (!DayStore::split(line, 3, f) || f[0].empty() || f[1].empty() || f[2].empty() ||
                    f[2].size() > 9 || f[2].find_first_not_of("0123456789") != std::string::npos) {
                    error = "not a user, a key and a number: [" + line + "]";
                    return false;
                }
                kept[f[0]][f[1]] = std::atoi(f[2].c_str());
            }
            take = [this, kept] { dayNumbers_ = kept; };
            return true;
        });
    // Kept in the day store's mark too, as the counters are.
    dayStore_.markSection("numbers");
    // A day store set aside unread: each user's numbers go on after the
    // highest found of them.
    dayStore_.addSalvage(
        "numbers", [this](const std::vector<std::string> &, const std::vector<std::string> &lines) {
            std::vector<std::string> f;
            for (const std::string &line : lines)
                if (DayStore::split(line, 3, f) && data_.findUser(f[0]) && !f[1].empty() &&
                    !f[2].empty() && f[2].size() <= 9 &&
                    f[2].find_first_not_of("0123456789") == std::string::npos)
                    noteNumber(f[0], f[1], std::atoi(f[2].c_str()));
        });
}

std::string ExchangeLogic::today() const
{
    const LocalTime t = clock_();
    char buf[32];
    // The modulo keeps each part to its width, so the text stays eight digits and within buf.
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year % 10000, t.month % 100, t.day % 100);
    return buf;
}

std::string ExchangeLogic::hhmmss() const
{
    LocalTime t = clock_();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", t.hour % 100, t.minute % 100, t.second % 100);
    return buf;
}

std::string ExchangeLogic::header(const std::string &funCode, const std::string &formID,
                                  const std::string &errorCode) const
{
    const HeaderSpots &h = fields_.header();
    // A header of blanks, each field then written over its spot, padded or cut to the spot's
    // width.
    std::string text(h.length, ' ');
    for (const auto &f : {std::make_pair(&h.funCode, &funCode), std::make_pair(&h.formID, &formID),
                          std::make_pair(&h.errorCode, &errorCode)})
        text.replace(f.first->at, f.first->width, padRight(*f.second, f.first->width));
    text.replace(h.msgTime.at, h.msgTime.width, padRight(hhmmss(), h.msgTime.width));
    return text;
}

RecordBuilder ExchangeLogic::record(const RecordShape &shape, const std::string &formID,
                                    const std::string &errorCode) const
{
    // The message time is taken when the builder is made, not when it is built.
    return RecordBuilder(fields_.header(), shape, formID, hhmmss(), errorCode);
}

std::string ExchangeLogic::made(const RecordBuilder &record) const
{
    std::string text, error;
    if (record.build(text, error))
        return text;
    if (log_)
        log_("record not sent: " + error);
    return std::string();
}

RecordBuilder ExchangeLogic::readableList(size_t available,
                                          const std::function<RecordBuilder(size_t)> &make,
                                          size_t &n) const
{
    // fits builds the whole message and asks the client frame whether it can read it.
    auto fits = [&](size_t count) {
        std::string text, error;
        return make(count).build(text, error) && clientFrame_.readable(text);
    };
    // Each item makes the message longer: the most that fit lie below the
    // first that does not.
    size_t lo = 0, hi = available;
    while (lo < hi) {
        // mid rounds up so that lo always moves; lo holds a count assumed to fit (0 is never
        // tested), hi a count not yet ruled out. With 10 available and 6 fitting: mid 5 fits, 8
        // fails, 6 fits, 7 fails, n=6.
        const size_t mid = lo + (hi - lo + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    n = lo;
    // Built once more with the count found; this relies on every smaller count fitting whenever a
    // larger one does.
    return make(n);
}

void ExchangeLogic::send(std::vector<Envelope> &out, const std::string &terminal,
                         const RecordBuilder &record) const
{
    const std::string text = made(record);
    if (!text.empty())
        out.push_back({terminal, text});
}

void ExchangeLogic::broadcast(std::vector<Envelope> &out, const View &view,
                              const MakeView &make) const
{
    // Users with the same view key share one message built once; a failed build is cached as
    // empty, so none of them gets anything.
    std::map<std::string, std::string> made;
    for (const auto &login : terminalByUser_) {
        const std::string key = view(login.first);
        auto it = made.find(key);
        if (it == made.end())
            it = made.emplace(key, this->made(make(key))).first;
        if (!it->second.empty())
            out.push_back({login.second, it->second});
    }
}

bool ExchangeLogic::push(const std::string &user, const RecordBuilder &record,
                         std::vector<Envelope> &out)
{
    const std::string terminal = terminalOf(user);
    // The record is not even built for a user who is not logged in; false then, or when the build
    // fails.
    const std::string text = terminal.empty() ? std::string() : made(record);
    if (text.empty())
        return false;
    out.push_back({terminal, text});
    return true;
}

Request ExchangeLogic::request(const std::string &terminal, const std::string &record) const
{
    const HeaderSpots &h = fields_.header();
    Request req{terminal, userOn(terminal), record};
    // The start is clamped to the record's size because substr throws when its position passes the
    // end; a short record yields an empty or partial code.
    req.code =
        record.substr(h.funCode.at < record.size() ? h.funCode.at : record.size(), h.funCode.width);
    req.form = fieldOrBlanks(record, h.formID);
    return req;
}

void ExchangeLogic::refuse(const Request &req, const std::string &errorCode,
                           std::vector<Envelope> &out) const
{
    // Without a custom reply the answer is a bare header under the next function code, e.g. a
    // refused 0201 would go back as 0202 carrying the error code.
    const auto custom = failureReplies_.find(req.funCode());
    if (custom == failureReplies_.end()) {
        out.push_back({req.terminal, header(replyCode(req.funCode()), req.formID(), errorCode)});
        return;
    }
    // A reply that could not be made is not sent (made() logged it).
    const std::string reply = custom->second(*this, req, errorCode);
    if (!reply.empty())
        out.push_back({req.terminal, reply});
}

std::vector<Envelope> ExchangeLogic::receive(const std::string &terminal, const std::string &record)
{
    std::vector<Envelope> out;
    Request req = request(terminal, record);
    const std::string code = req.funCode();

    // A removed user's login ends before anything of his is taken (a login
    // on his terminal replaces it).
    if (!req.user.empty() && !data_.findPerson(req.user, numberOn_[terminal])) {
        // On a login record the terminal it comes from is spared the 0204 notice, as its own login
        // answer follows.
        endRemovedLogins(out, code == "0201" ? terminal : std::string());
        req.user.clear();
    }
    // A terminal whose user was removed: logout (0203) clears the mark and gets 0204 with 0000;
    // anything else but a login is refused under the removed user's ID.
    const auto ended = endedLogins_.find(terminal);
    if (ended != endedLogins_.end() && code != "0201") {
        if (code == "0203") {
            endedLogins_.erase(ended);
            send(out, terminal, ExchangeLogic::record(login_.loggedOut, req.formID(), "0000"));
            return out;
        }
        req.user = ended->second;
        refuse(req, kRemovedUser, out);
        return out;
    }

    // An injected failure is used once, before the login check, so it also applies on a terminal
    // where nobody is logged in.
    auto failure = failures_.find(code);
    if (failure != failures_.end()) {
        std::string errorCode = failure->second;
        failures_.erase(failure);
        if (code == "0201")
            send(out, terminal, loginReply(req, errorCode, ' '));
        else
            refuse(req, errorCode, out);
        return out;
    }

    if (code == "0201") {
        login(req, out);
        return out;
    }
    // Nobody logged in on this terminal: the exchange ignores the record.
    if (req.user.empty())
        return out;
    if (code == "0203") {
        logout(req, out);
        return out;
    }
    // A code with no handler gets no answer at all.
    auto handler = handlers_.find(code);
    if (handler != handlers_.end())
        handler->second(*this, req, out);
    return out;
}

RecordBuilder ExchangeLogic::loginReply(const Request &req, const std::string &errorCode,
                                        char kind) const
{
    // Kind ' ' everywhere except the last login answer, which carries the user's login kind.
    RecordBuilder reply = record(login_.reply, req.formID(), errorCode);
    reply.set(login_.kind, std::string(1, kind))
        .set(login_.requiredVersion, data_.requiredVersion());
    return reply;
}

void ExchangeLogic::login(const Request &req, std::vector<Envelope> &out)
{
    const std::string &rec = req.record;
    // One key for the lookup, the count of wrong passwords and the lock.
    const std::string userID = GatewayData::userKey(fieldOrBlanks(rec, login_.user));
    const GatewayUser *user = data_.findUser(userID);
    // Whose wrong passwords they are: the person who has the ID now (none:
    // the ID's own).
    const std::string person = user ? user->firm + "/" + user->userNumber : std::string();

    const int64_t now = nowSeconds();
    std::string errorCode;
    // Checks run in order: version, firm, lock, credentials, disabled. A locked ID gets 1001 even
    // with the right password, and tries while locked are not counted.
    if (fieldOrBlanks(rec, login_.version) !=
        padRight(data_.requiredVersion(), login_.version.width))
        errorCode = "0001";
    else if (!data_.hasFirm(fieldOrBlanks(rec, login_.firm)))
        errorCode = "0002";
    else if (locked(userID, person, now))
        errorCode = "1001";
    // An unknown user and a wrong password get the same answer, so that the
    // answer does not tell which user IDs exist.
    // A user added today exists from the next day on.
    else if (!user || user->pending || user->firm != fieldOrBlanks(rec, login_.firm) ||
             padRight(user->password, login_.password.width) !=
                 fieldOrBlanks(rec, login_.password)) {
        errorCode = "0003";
        wrongPassword(userID, person, now);
    } else if (user->disabled)
        errorCode = "0004";
    if (!errorCode.empty()) {
        send(out, req.terminal, loginReply(req, errorCode, ' '));
        return;
    }
    // A successful login wipes the ID's count.
    wrongPasswords_.erase(userID);
    // A removed person's login under his ID ends as a removal ends it, not
    // as a second login of his.
    endRemovedLogins(out, req.terminal);

    // The same user on another terminal is cut off there.
    auto previous = terminalByUser_.find(user->id);
    // The user's previous terminal gets 0204 with 0001 and loses its entry; its numberOn_ entry
    // stays.
    if (previous != terminalByUser_.end() && previous->second != req.terminal) {
        send(out, previous->second, record(login_.loggedOut, "00000000", "0001"));
        userByTerminal_.erase(previous->second);
    }
    // Another user on this terminal is replaced.
    auto other = userByTerminal_.find(req.terminal);
    if (other != userByTerminal_.end())
        terminalByUser_.erase(other->second);
    userByTerminal_[req.terminal] = user->id;
    terminalByUser_[user->id] = req.terminal;
    numberOn_[req.terminal] = user->userNumber;
    endedLogins_.erase(req.terminal);

    // Two answers: first 0000, then 1000 carrying the login kind.
    send(out, req.terminal, loginReply(req, "0000", ' '));
    send(out, req.terminal, loginReply(req, "1000", user->loginKind));
}

int64_t ExchangeLogic::nowSeconds() const
{
    const LocalTime t = clock_();
    // Seconds since 1970 of the local wall clock, not UTC; they are used only for the distances of
    // lockouts.
    return daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

void ExchangeLogic::setLockout(int failures, int seconds)
{
    // A failure count of 0 or less turns counting off (see wrongPassword).
    lockAfter_ = failures;
    lockSeconds_ = seconds;
}

bool ExchangeLogic::locked(const std::string &userID, const std::string &person, int64_t now)
{
    auto it = wrongPasswords_.find(userID);
    if (it == wrongPasswords_.end())
        return false;
    // Counted for another person of the ID (or while nobody had it): none
    // of it is this one's.
    if (it->second.person != person) {
        wrongPasswords_.erase(it);
        return false;
    }
    // lockedUntil 0 means counted but not locked.
    if (it->second.lockedUntil == 0)
        return false;
    if (now < it->second.lockedUntil)
        return true;
    // The lock is over: the count starts afresh.
    wrongPasswords_.erase(it);
    return false;
}

void ExchangeLogic::wrongPassword(const std::string &userID, const std::string &person, int64_t now)
{
    if (lockAfter_ <= 0)
        return;
    // The users of the market are always counted; made-up IDs only while
    // there is room, the oldest of them giving way.
    if (wrongPasswords_.size() >= kMaxTracked && !wrongPasswords_.count(userID) &&
        !data_.findUser(userID)) {
        auto oldest = wrongPasswords_.end();
        for (auto it = wrongPasswords_.begin(); it != wrongPasswords_.end(); ++it) {
            if (!data_.findUser(it->first) &&
                (oldest == wrongPasswords_.end() || it->second.last < oldest->second.last))
                oldest = it;
        }
        if (oldest == wrongPasswords_.end())
            return;
        wrongPasswords_.erase(oldest);
    }
    WrongPasswords &w = wrongPasswords_[userID];
    if (w.person != person)
        w = WrongPasswords{0, 0, 0, person};
    // Wrong passwords long ago do not add up with today's.
    if (now - w.last >= lockSeconds_)
        w.count = 0;
    w.last = now;
    if (++w.count >= lockAfter_) {
        w.lockedUntil = now + lockSeconds_;
        w.count = 0;
    }
}

void ExchangeLogic::logout(const Request &req, std::vector<Envelope> &out)
{
    // The gone callbacks run before the maps are cleared, so they can still reach the user's
    // terminal.
    for (const UserGone &gone : userGone_)
        gone(req.user, out);
    terminalByUser_.erase(req.user);
    userByTerminal_.erase(req.terminal);
    numberOn_.erase(req.terminal);
    send(out, req.terminal, record(login_.loggedOut, req.formID(), "0000"));
}

void ExchangeLogic::endRemovedLogins(std::vector<Envelope> &out, const std::string &loggingIn)
{
    for (auto on = userByTerminal_.begin(); on != userByTerminal_.end();) {
        const std::string terminal = on->first, user = on->second;
        // Kept while the user ID still names the person whose number was recorded at login.
        if (data_.findPerson(user, numberOn_[terminal])) {
            ++on;
            continue;
        }
        for (const UserGone &gone : userGone_)
            gone(user, out);
        terminalByUser_.erase(user);
        numberOn_.erase(terminal);
        endedLogins_[terminal] = user;
        // erase returns the next position, keeping the loop valid while it removes.
        on = userByTerminal_.erase(on);
        // His client ends the login as at a login elsewhere, but says why;
        // a terminal a new login replaces it on hears that login's answer.
        if (terminal != loggingIn)
            send(out, terminal, record(login_.loggedOut, "00000000", kRemovedUser));
        if (log_)
            log_("users: the login of removed user " + user + " on " + terminal +
                 " ended, his terminal told (0204 " + kRemovedUser +
                 "); what it sends is refused (" + kRemovedUser + ")");
    }
}

std::vector<Envelope> ExchangeLogic::sessionClosed(const std::string &terminal)
{
    std::vector<Envelope> out;
    // A closing session also drops a removed user's mark, so the terminal starts clean if it is
    // reused.
    endedLogins_.erase(terminal);
    auto it = userByTerminal_.find(terminal);
    if (it == userByTerminal_.end())
        return out;
    const std::string user = it->second;
    for (const UserGone &gone : userGone_)
        gone(user, out);
    terminalByUser_.erase(user);
    userByTerminal_.erase(terminal);
    numberOn_.erase(terminal);
    // Nothing goes to the terminal that is gone.
    std::vector<Envelope> others;
    // Callbacks may address the closing terminal; those envelopes are dropped since nobody is left
    // to read them.
    for (const Envelope &e : out)
        if (e.terminal != terminal)
            others.push_back(e);
    return others;
}

void ExchangeLogic::setFailureReply(const std::string &funCode, FailureReply reply)
{
    failureReplies_[funCode] = std::move(reply);
}

std::vector<Envelope> ExchangeLogic::refusal(const std::string &terminal, const std::string &record,
                                             const std::string &errorCode) const
{
    std::vector<Envelope> out;
    const Request req = request(terminal, record);
    const std::string code = req.funCode();
    if (code == "0201") {
        send(out, terminal, loginReply(req, errorCode, ' '));
        return out;
    }
    const auto custom = failureReplies_.find(code);
    const std::string reply = !req.user.empty() && custom != failureReplies_.end()
                                  ? custom->second(*this, req, errorCode)
                                  : std::string();
    if (!reply.empty())
        out.push_back({terminal, reply});
    return out;
}

void ExchangeLogic::noteNumber(const std::string &user, const std::string &key, int number)
{
    // Only raises the number; a number of 0 or less creates an entry of 0 in memory but never
    // reaches the store.
    int &n = dayNumbers_[user][key];
    if (number > n) {
        n = number;
        DayStore::Entry e = numberEntry(user, key, number);
        dayStore_.put("numbers", e.key, std::move(e.lines));
    }
}

int ExchangeLogic::dayNumber(const std::string &user, const std::string &key) const
{
    // 0 when the user or key has none.
    auto u = dayNumbers_.find(user);
    if (u == dayNumbers_.end())
        return 0;
    auto k = u->second.find(key);
    return k == u->second.end() ? 0 : k->second;
}

// Sends a finished text unchanged; false when the user is not logged in.
bool ExchangeLogic::push(const std::string &user, const std::string &record,
                         std::vector<Envelope> &out)
{
    std::string terminal = terminalOf(user);
    if (terminal.empty())
        return false;
    out.push_back({terminal, record});
    return true;
}

std::vector<Envelope> ExchangeLogic::notice(const std::string &funCode,
                                            const std::string &errorCode, const std::string &user)
{
    std::vector<Envelope> out;
    // A header-only record with form 00000000; an empty user sends it to every logged-in terminal.
    const std::string record = header(funCode, "00000000", errorCode);
    if (!user.empty()) {
        push(user, record, out);
        return out;
    }
    for (const auto &login : terminalByUser_)
        out.push_back({login.second, record});
    return out;
}

void ExchangeLogic::failNext(const std::string &funCode, const std::string &errorCode)
{
    // One pending failure per code: a second call replaces the first.
    failures_[funCode] = errorCode;
}

bool ExchangeLogic::takeFailure(const std::string &funCode, std::string &errorCode)
{
    // Consumes the pending failure once, as receive does for codes it dispatches.
    auto failure = failures_.find(funCode);
    if (failure == failures_.end())
        return false;
    errorCode = failure->second;
    failures_.erase(failure);
    return true;
}

void ExchangeLogic::setHandler(const std::string &funCode, Handler handler)
{
    handlers_[funCode] = std::move(handler);
}

std::string ExchangeLogic::userOn(const std::string &terminal) const
{
    auto it = userByTerminal_.find(terminal);
    return it == userByTerminal_.end() ? std::string() : it->second;
}

std::string ExchangeLogic::terminalOf(const std::string &user) const
{
    // The user is normalized with userKey here, unlike userOn, which returns the stored ID as it
    // is.
    auto it = terminalByUser_.find(GatewayData::userKey(user));
    return it == terminalByUser_.end() ? std::string() : it->second;
}

std::vector<std::pair<std::string, std::string>> ExchangeLogic::loggedIn() const
{
    return std::vector<std::pair<std::string, std::string>>(terminalByUser_.begin(),
                                                            terminalByUser_.end());
}

} // namespace korzgw
