// The answers korzgw gave each user's last requests of one kind (trades on
// book quotes, trades on inquiry quotes), so that a resend of a request gets
// its first answers again and deals nothing more. A user's memory holds his
// last kPerUser requests: an older one can no longer be told from a new one,
// so a request under its number is refused (kForgotten) and never deals.
// A request under a remembered number and ticket but with other content is
// no resend of it and is refused too (kNotTheFirst). The memory is kept in
// the day store, so a resend after a restart on the same day deals nothing
// either.
#ifndef KORZGW_RESENDMEMORY_H
#define KORZGW_RESENDMEMORY_H

#include "exchange/ExchangeLogic.h"
#include "stores/DayStore.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korzgw
{

// Refusals (texts in the error-message table).
extern const char *const kForgotten;
extern const char *const kNotTheFirst;

class ResendMemory
{
  public:
    // Requests remembered per user: a trade is resent within its dialog's
    // 90 seconds, in which no dealer or load generator sends this many.
    static const size_t kPerUser = 256;

    enum class Seen { New, Repeat, Differs, Forgotten };

    explicit ResendMemory(size_t perUser = kPerUser) : perUser_(perUser) {}

    // What the request under this sequence number and ticket is; for a
    // repeat, answers are the records it got. content: what a resend keeps
    // of the request (everything but its resend flag).
    Seen find(const std::string &user, const std::string &seq, const std::string &ticket,
              const std::string &content, std::vector<std::string> &answers) const;
    // A request of the user (sequence number seq and ticket, its resend
    // flag at flag) that was seen before: its first answers go to his
    // terminal again, or a resend that differs from the first or that the
    // memory let go is refused through refuse(code). False: a new request,
    // whose content (all of it but its resend flag) is what remember() keeps.
    bool replay(const korzgw::Request &req, const std::string &seq, const std::string &ticket,
                const FieldSpot &flag, std::string &content,
                const std::function<void(const char *code)> &refuse,
                std::vector<Envelope> &out) const;
    // The answers of a new request; the oldest of the user's requests gives
    // way when he has more.
    void remember(const std::string &user, const std::string &seq, const std::string &ticket,
                  const std::string &content, const std::vector<std::string> &answers);
    // One more answer of a remembered request (the deal notice after the
    // acknowledgement).
    void add(const std::string &user, const std::string &seq, const std::string &ticket,
             const std::string &answer);

    size_t size(const std::string &user) const;

    // Kept in the store's section of this name from now on; the memory
    // outlives every later save of the store.
    void keepIn(DayStore &store, const std::string &section);

  private:
    struct Request {
        std::string content;
        std::vector<std::string> answers;
    };
    struct Memory {
        std::map<std::string, Request> requests; // by seq|ticket
        std::deque<std::string> order;           // oldest first
        // The highest sequence number of a request given up.
        long forgottenUpTo = -1;
    };
    static std::string key(const std::string &seq, const std::string &ticket)
    {
        return seq + "|" + ticket;
    }

    // The user's line and the request's entry in the day store.
    static DayStore::Entry userEntry(const std::string &user, const Memory &m);
    static DayStore::Entry requestEntry(const std::string &user, const std::string &key,
                                        const Request &r);
    void keepUser(const std::string &user) const;
    void keepRequest(const std::string &user, const std::string &key) const;
    void forget(const std::string &user, const std::string &key) const;

    size_t perUser_;
    std::map<std::string, Memory> users_;
    DayStore *store_ = nullptr;
    std::string section_;
};

} // namespace korzgw

#endif
