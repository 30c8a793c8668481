#include "exchange/ExchangeLogic.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace korzgw
{

namespace
{

// Login record positions (from 0 in the host record).
const size_t kUserPos = 22, kUserLen = 8;
const size_t kPasswordPos = 30, kPasswordLen = 8;
const size_t kFirmPos = 38, kFirmLen = 4;
const size_t kVersionPos = 42, kVersionLen = 5;

std::string field(const std::string &record, size_t pos, size_t len)
{
    std::string f = pos < record.size() ? record.substr(pos, len) : std::string();
    f.resize(len, ' ');
    return f;
}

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
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The usual answer to a request: the next function code.
std::string replyCode(const std::string &funCode)
{
    int code = std::atoi(funCode.c_str());
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", (code + 1) % 10000);
    return buf;
}

} // namespace

std::string Request::formID() const
{
    return field(record, 4, 8);
}

LocalTime ExchangeLogic::systemClock()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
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

ExchangeLogic::ExchangeLogic(GatewayData data, Clock clock)
    : data_(std::move(data)), clock_(std::move(clock))
{
    // One line per user and key: user, key, the last number he used.
    dayStore_.addSection(
        "numbers",
        [this](std::vector<std::string> &lines) {
            for (const auto &user : dayNumbers_)
                for (const auto &key : user.second)
                    lines.push_back(
                        DayStore::fields({user.first, key.first, std::to_string(key.second)}));
        },
        [this](const std::vector<std::string> &lines, std::function<void()> &take,
               std::string &error) {
            std::map<std::string, std::map<std::string, int>> kept;
            std::vector<std::string> f;
            for (const std::string &line : lines) {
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
}

std::string ExchangeLogic::today() const
{
    const LocalTime t = clock_();
    char buf[32];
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
    return padRight(funCode, 4) + padRight(formID, 8) + hhmmss() + padRight(errorCode, 4);
}

std::vector<Envelope> ExchangeLogic::receive(const std::string &terminal, const std::string &record)
{
    std::vector<Envelope> out;
    Request req{terminal, userOn(terminal), record};
    const std::string code = req.funCode();

    auto failure = failures_.find(code);
    if (failure != failures_.end()) {
        std::string errorCode = failure->second;
        failures_.erase(failure);
        auto custom = failureReplies_.find(code);
        if (code == "0201")
            out.push_back({terminal, loginReply(req, errorCode, ' ')});
        else if (custom != failureReplies_.end())
            out.push_back({terminal, custom->second(*this, req, errorCode)});
        else
            out.push_back({terminal, header(replyCode(code), req.formID(), errorCode)});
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
    auto handler = handlers_.find(code);
    if (handler != handlers_.end())
        handler->second(*this, req, out);
    return out;
}

std::string ExchangeLogic::loginReply(const Request &req, const std::string &errorCode,
                                      char kind) const
{
    return header("0202", req.formID(), errorCode) + std::string(1, kind) +
           padRight(data_.requiredVersion(), kVersionLen);
}

void ExchangeLogic::login(const Request &req, std::vector<Envelope> &out)
{
    const std::string &rec = req.record;
    // One key for the lookup, the count of wrong passwords and the lock.
    const std::string userID = GatewayData::userKey(field(rec, kUserPos, kUserLen));
    const GatewayUser *user = data_.findUser(userID);

    const int64_t now = nowSeconds();
    std::string errorCode;
    if (field(rec, kVersionPos, kVersionLen) != padRight(data_.requiredVersion(), kVersionLen))
        errorCode = "0001";
    else if (!data_.hasFirm(field(rec, kFirmPos, kFirmLen)))
        errorCode = "0002";
    else if (locked(userID, now))
        errorCode = "1001";
    // An unknown user and a wrong password get the same answer, so that the
    // answer does not tell which user IDs exist.
    // A user added today exists from the next day on.
    else if (!user || user->pending || user->firm != field(rec, kFirmPos, kFirmLen) ||
             padRight(user->password, kPasswordLen) != field(rec, kPasswordPos, kPasswordLen)) {
        errorCode = "0003";
        wrongPassword(userID, now);
    } else if (user->disabled)
        errorCode = "0004";
    if (!errorCode.empty()) {
        out.push_back({req.terminal, loginReply(req, errorCode, ' ')});
        return;
    }
    wrongPasswords_.erase(userID);

    // The same user on another terminal is cut off there.
    auto previous = terminalByUser_.find(user->id);
    if (previous != terminalByUser_.end() && previous->second != req.terminal) {
        out.push_back({previous->second, header("0204", "00000000", "0001")});
        userByTerminal_.erase(previous->second);
    }
    // Another user on this terminal is replaced.
    auto other = userByTerminal_.find(req.terminal);
    if (other != userByTerminal_.end())
        terminalByUser_.erase(other->second);
    userByTerminal_[req.terminal] = user->id;
    terminalByUser_[user->id] = req.terminal;

    out.push_back({req.terminal, loginReply(req, "0000", ' ')});
    out.push_back({req.terminal, loginReply(req, "1000", user->loginKind)});
}

int64_t ExchangeLogic::nowSeconds() const
{
    const LocalTime t = clock_();
    return daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

void ExchangeLogic::setLockout(int failures, int seconds)
{
    lockAfter_ = failures;
    lockSeconds_ = seconds;
}

bool ExchangeLogic::locked(const std::string &userID, int64_t now)
{
    auto it = wrongPasswords_.find(userID);
    if (it == wrongPasswords_.end() || it->second.lockedUntil == 0)
        return false;
    if (now < it->second.lockedUntil)
        return true;
    // The lock is over: the count starts afresh.
    wrongPasswords_.erase(it);
    return false;
}

void ExchangeLogic::wrongPassword(const std::string &userID, int64_t now)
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
    for (const UserGone &gone : userGone_)
        gone(req.user, out);
    terminalByUser_.erase(req.user);
    userByTerminal_.erase(req.terminal);
    out.push_back({req.terminal, header("0204", req.formID(), "0000")});
}

std::vector<Envelope> ExchangeLogic::sessionClosed(const std::string &terminal)
{
    std::vector<Envelope> out;
    auto it = userByTerminal_.find(terminal);
    if (it == userByTerminal_.end())
        return out;
    const std::string user = it->second;
    for (const UserGone &gone : userGone_)
        gone(user, out);
    terminalByUser_.erase(user);
    userByTerminal_.erase(terminal);
    // Nothing goes to the terminal that is gone.
    std::vector<Envelope> others;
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
    const Request req{terminal, userOn(terminal), record};
    const std::string code = req.funCode();
    if (code == "0201") {
        out.push_back({terminal, loginReply(req, errorCode, ' ')});
        return out;
    }
    const auto custom = failureReplies_.find(code);
    if (!req.user.empty() && custom != failureReplies_.end())
        out.push_back({terminal, custom->second(*this, req, errorCode)});
    return out;
}

void ExchangeLogic::noteNumber(const std::string &user, const std::string &key, int number)
{
    int &n = dayNumbers_[user][key];
    if (number > n) {
        n = number;
        dayStore_.changed();
    }
}

int ExchangeLogic::dayNumber(const std::string &user, const std::string &key) const
{
    auto u = dayNumbers_.find(user);
    if (u == dayNumbers_.end())
        return 0;
    auto k = u->second.find(key);
    return k == u->second.end() ? 0 : k->second;
}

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
    failures_[funCode] = errorCode;
}

bool ExchangeLogic::takeFailure(const std::string &funCode, std::string &errorCode)
{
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
    auto it = terminalByUser_.find(GatewayData::userKey(user));
    return it == terminalByUser_.end() ? std::string() : it->second;
}

std::vector<std::pair<std::string, std::string>> ExchangeLogic::loggedIn() const
{
    return std::vector<std::pair<std::string, std::string>>(terminalByUser_.begin(),
                                                            terminalByUser_.end());
}

} // namespace korzgw
