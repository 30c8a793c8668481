// The exchange's rules as korzgw plays them: host records in from a terminal,
// host records out to terminals. No sockets and no wall clock (the clock is
// injected), so desk tests can drive it directly. Records here are host
// records without the two-byte system identifier of the message channel.
#ifndef KORZGW_EXCHANGELOGIC_H
#define KORZGW_EXCHANGELOGIC_H

#include "exchange/DayCounters.h"
#include "stores/ClientFrame.h"
#include "stores/DayStore.h"
#include "stores/GatewayData.h"
#include "stores/RecordBuilder.h"
#include "stores/RecordFields.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korzgw
{

// What a terminal whose user was removed still sends is refused so: the error
// table's "insufficient rights".
extern const char *const kRemovedUser;

struct LocalTime {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// One record for one terminal (the FIX sender identifier of its session).
struct Envelope {
    std::string terminal;
    std::string record;
};

inline bool operator==(const Envelope &a, const Envelope &b)
{
    return a.terminal == b.terminal && a.record == b.record;
}

// A record received from a terminal; user is empty before a login. Its
// function code and the key of the window that sent it are read from its
// header when it arrives.
struct Request {
    std::string terminal;
    std::string user;
    std::string record;
    std::string code{};
    std::string form{};
    const std::string &funCode() const { return code; }
    const std::string &formID() const { return form; }
};

class ExchangeLogic
{
  public:
    using Clock = std::function<LocalTime()>;
    using Handler =
        std::function<void(ExchangeLogic &, const Request &, std::vector<Envelope> &out)>;

    static LocalTime systemClock();

    // The record layouts name the fields that the logic and every part made
    // on it read and write (fields()).
    ExchangeLogic(GatewayData data, const RecordLayouts &layouts,
                  Clock clock = &ExchangeLogic::systemClock);
    // Its day store's sections point back to it.
    ExchangeLogic(const ExchangeLogic &) = delete;
    ExchangeLogic &operator=(const ExchangeLogic &) = delete;

    // Everything the gateway sends because this record arrived.
    std::vector<Envelope> receive(const std::string &terminal, const std::string &record);
    // The terminal's FIX session ended: whoever was logged in there is out;
    // what the market sends because he left (his quotes gone) comes back.
    std::vector<Envelope> sessionClosed(const std::string &terminal);

    // A record for a logged-in user; false (and nothing added) when he is not.
    bool push(const std::string &user, const std::string &record, std::vector<Envelope> &out);
    // A header-only notice (0298, 0299, 0204 ...) with an error code, to one
    // logged-in user or, with an empty user, to every logged-in user.
    std::vector<Envelope> notice(const std::string &funCode, const std::string &errorCode,
                                 const std::string &user = std::string());
    // The next answer to a request with this function code carries the error
    // code instead of the normal answer.
    void failNext(const std::string &funCode, const std::string &errorCode);
    // A failure named for an answer that no request of that code asks for
    // (0115 follows a 0121): true, with its error code, once.
    bool takeFailure(const std::string &funCode, std::string &errorCode);
    // Desks add their function codes here; a later handler replaces one before.
    void setHandler(const std::string &funCode, Handler handler);
    // The answer a request gets when "fail" names its code (default: a
    // header of the next function code with the error code).
    using FailureReply =
        std::function<std::string(const ExchangeLogic &, const Request &, const std::string &)>;
    void setFailureReply(const std::string &funCode, FailureReply reply);
    // The reply record that refuses this record with the error code, as its
    // window expects it (a login, or a request of a logged-in user whose
    // desk set its failure reply); empty when there is none to make.
    std::vector<Envelope> refusal(const std::string &terminal, const std::string &record,
                                  const std::string &errorCode) const;
    // Called when a user leaves (logout or the end of his session), before
    // he is gone from the logins: desks take his quotes off their books.
    using UserGone = std::function<void(const std::string &user, std::vector<Envelope> &out)>;
    void addUserGone(UserGone hook) { userGone_.push_back(std::move(hook)); }
    // The day's running numbers a user has used ("TicketNumber",
    // "FraQuoteNumber" ...): the login table of his next login starts after
    // them, so no number is given twice in a day. They are kept in the day
    // store (section "numbers").
    void noteNumber(const std::string &user, const std::string &key, int number);
    int dayNumber(const std::string &user, const std::string &key) const;
    // The day's state that outlives a restart on the same day: each owner
    // of it keeps a section there.
    DayStore &dayStore() { return dayStore_; }
    // Every running number korzgw hands out, kept in the day store (section
    // "counters"): their owners add them when they are installed.
    DayCounters &dayCounters() { return dayCounters_; }
    // The injected clock's date, yyyymmdd.
    std::string today() const;
    // After this many wrong passwords in a row a user ID is refused for the
    // given seconds with the login error "1001" (locked), the right password
    // included. They are the person's who has the ID (an ID of no user: the
    // ID's): an ID given to another person starts with none.
    void setLockout(int failures, int seconds);

    // Ends the login of every user who is no longer the person who logged
    // in (removed, or removed and added again under his ID): what he leaves
    // goes as at a logout (his quotes, his inquiries); his terminal is told
    // once, in the record that cuts off a login (0204) with kRemovedUser as
    // its error code, and nothing more is sent to him; what his terminal
    // sends but a login or a logout is refused with kRemovedUser, its file
    // channel served no more, until a login there or the end of its session.
    // A terminal where a new login replaces his (loggingIn) is not told: the
    // login's answer follows.
    void endRemovedLogins(std::vector<Envelope> &out, const std::string &loggingIn = std::string());
    // Whether a removal ended the terminal's login.
    bool loginEnded(const std::string &terminal) const { return endedLogins_.count(terminal) != 0; }

    std::string userOn(const std::string &terminal) const;
    std::string terminalOf(const std::string &user) const;
    // (user, terminal) of every login, by user.
    std::vector<std::pair<std::string, std::string>> loggedIn() const;

    // The header of a record sent now.
    std::string header(const std::string &funCode, const std::string &formID,
                       const std::string &errorCode) const;

    // The fields of the records by name; the parts resolve theirs when they
    // are made, and korzgw starts only when every name was found.
    RecordFields &fields() { return fields_; }
    // A record of the shape sent now, its header filled in.
    RecordBuilder record(const RecordShape &shape, const std::string &formID,
                         const std::string &errorCode) const;
    // The record the builder made; empty when it could not be made, which is
    // logged: nothing is sent then.
    std::string made(const RecordBuilder &record) const;
    // A list the client can read (ClientFrame): make(n) is the record with
    // the first n of the available items; the answer is the one with the
    // most that still fit, and n says how many those are.
    RecordBuilder readableList(size_t available, const std::function<RecordBuilder(size_t)> &make,
                               size_t &n) const;
    // The record made, to the terminal (nothing when it could not be made).
    void send(std::vector<Envelope> &out, const std::string &terminal,
              const RecordBuilder &record) const;
    // A broadcast: one record for every logged-in user (by user), made once
    // for each view of it, the users whose view() is the same getting the
    // same record (a firm's dealers see its book alike); nothing for a view
    // whose record could not be made.
    using View = std::function<std::string(const std::string &user)>;
    using MakeView = std::function<RecordBuilder(const std::string &view)>;
    void broadcast(std::vector<Envelope> &out, const View &view, const MakeView &make) const;
    // The record made, to a logged-in user; false when he is not logged in or
    // the record could not be made.
    bool push(const std::string &user, const RecordBuilder &record, std::vector<Envelope> &out);
    // Where the logic writes what it refuses to send (the log).
    void setLog(std::function<void(const std::string &)> log) { log_ = std::move(log); }
    std::string hhmmss() const;
    LocalTime now() const { return clock_(); }
    const GatewayData &data() const { return data_; }
    // The user maintenance changes the user table.
    GatewayData &mutableData() { return data_; }

  private:
    Request request(const std::string &terminal, const std::string &record) const;
    void login(const Request &req, std::vector<Envelope> &out);
    void logout(const Request &req, std::vector<Envelope> &out);
    RecordBuilder loginReply(const Request &req, const std::string &errorCode, char kind) const;
    // The answer that refuses a request with the error code: its desk's
    // failure reply, else a header of the next function code.
    void refuse(const Request &req, const std::string &errorCode, std::vector<Envelope> &out) const;
    // Seconds of the injected clock, counted from a fixed day.
    int64_t nowSeconds() const;
    // person: the firm and number of the ID's user ("0001/10004"), empty
    // for an ID of no user.
    bool locked(const std::string &userID, const std::string &person, int64_t now);
    void wrongPassword(const std::string &userID, const std::string &person, int64_t now);

    struct WrongPasswords {
        int count = 0;
        int64_t last = 0;
        int64_t lockedUntil = 0;
        // Whose they are: an ID given to another person starts afresh.
        std::string person;
    };

    GatewayData data_;
    Clock clock_;
    RecordFields fields_;
    ClientFrame clientFrame_;
    // The login (0201) and its answers (0202, 0204).
    struct LoginFields {
        FieldSpot user, password, firm, version;
        RecordShape reply, loggedOut;
        FieldSpot kind, requiredVersion;
    };
    LoginFields login_;
    std::function<void(const std::string &)> log_;
    std::map<std::string, std::string> userByTerminal_;
    // The number of the person logged in on each terminal.
    std::map<std::string, std::string> numberOn_;
    // The terminals whose login a removal ended, with the user's ID.
    std::map<std::string, std::string> endedLogins_;
    std::map<std::string, std::string> terminalByUser_;
    std::map<std::string, std::string> failures_;
    std::map<std::string, Handler> handlers_;
    std::map<std::string, FailureReply> failureReplies_;
    std::vector<UserGone> userGone_;
    std::map<std::string, std::map<std::string, int>> dayNumbers_;
    DayStore dayStore_;
    DayCounters dayCounters_{dayStore_};
    // By the user's key (GatewayData::userKey), known or not, so that the
    // answers do not tell which IDs exist; each entry the person's who had
    // the ID when it was counted.
    std::map<std::string, WrongPasswords> wrongPasswords_;
    int lockAfter_ = 5;
    int lockSeconds_ = 15 * 60;
};

} // namespace korzgw

#endif
