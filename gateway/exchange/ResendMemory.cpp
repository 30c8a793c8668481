/*
 * Remembers, for each user, the requests of one kind with the answers they got, keyed by sequence
 * number and ticket. It decides whether an incoming request is new, an exact resend to answer
 * again, a reused key with other content, or a number at or below the highest one it has dropped.
 * replay() asks find(). When replay() returns false the caller deals the request, then calls
 * remember(), and later add() for each further answer. Each change is written at once to the
 * DayStore section set by keepIn(). That section's loader rebuilds a whole memory from its lines
 * before swapping it in.
 */
#include "exchange/ResendMemory.h"

#include "stores/DayStore.h"
#include "stores/GatewayText.h"

#include <cstdlib>

namespace korzgw
{

const char *const kForgotten = "0085";
const char *const kNotTheFirst = "0086";

bool ResendMemory::replay(const korzgw::Request &req, const std::string &seq,
                          const std::string &ticket, const FieldSpot &flag, std::string &content,
                          const std::function<void(const char *code)> &refuse,
                          std::vector<Envelope> &out) const
{
    const std::string &r = req.record;
    // The bytes from flag.at up to flag.end() are cut out, so a first send and its resend compare
    // equal even though their flags differ; with flag.at 2 and flag.end() 3, "ABCDEF" becomes "AB"
    // + "DEF".
    content = r.substr(0, flag.at) + (flag.end() < r.size() ? r.substr(flag.end()) : "");
    std::vector<std::string> before;
    switch (find(req.user, seq, ticket, content, before)) {
    case Seen::Repeat:
        // A repeat gets every remembered answer again, in the order they were stored, at the
        // terminal that sent it.
        for (const std::string &a : before)
            out.push_back({req.terminal, a});
        return true;
    // Both refusals return true, so the caller deals nothing.
    case Seen::Differs:
        refuse(kNotTheFirst);
        return true;
    case Seen::Forgotten:
        refuse(kForgotten);
        return true;
    case Seen::New:
        break;
    }
    return false;
}

const size_t ResendMemory::kPerUser;

ResendMemory::Seen ResendMemory::find(const std::string &user, const std::string &seq,
                                      const std::string &ticket, const std::string &content,
                                      std::vector<std::string> &answers) const
{
    // A user with no memory has nothing given up, so every request of his is new.
    const auto u = users_.find(user);
    if (u == users_.end())
        return Seen::New;
    const auto r = u->second.requests.find(key(seq, ticket));
    if (r != u->second.requests.end()) {
        // The same key with other content is reported as Differs and leaves answers untouched.
        if (r->second.content != content)
            return Seen::Differs;
        answers = r->second.answers;
        return Seen::Repeat;
    }
    // A dealer's sequence numbers grow through the day: one at or below a
    // number given up may be the resend of a request no longer known.
    return std::atol(seq.c_str()) <= u->second.forgottenUpTo ? Seen::Forgotten : Seen::New;
}

void ResendMemory::remember(const std::string &user, const std::string &seq,
                            const std::string &ticket, const std::string &content,
                            const std::vector<std::string> &answers)
{
    // The user's memory is created on first use.
    Memory &m = users_[user];
    const std::string k = key(seq, ticket);
    // A key already remembered keeps its first content and answers, and its order is not pushed
    // again.
    if (m.requests.count(k))
        return;
    // This is computed before the insert: only a new memory (nothing held, nothing given up)
    // writes its user line here, and later requests write only their own entry.
    const bool first = m.order.empty() && m.forgottenUpTo < 0;
    m.requests[k] = Request{content, answers};
    m.order.push_back(k);
    if (first)
        keepUser(user);
    keepRequest(user, k);
    bool gaveUp = false;
    // With perUser_ at 256, the 257th request drops the oldest key and erases its store entry; if
    // that key is "40|T" and forgottenUpTo is 12, forgottenUpTo becomes 40, and the user line is
    // rewritten once after the loop.
    while (m.order.size() > perUser_) {
        const std::string oldest = m.order.front();
        m.order.pop_front();
        m.requests.erase(oldest);
        forget(user, oldest);
        const long number = std::atol(oldest.substr(0, oldest.find('|')).c_str());
        // forgottenUpTo only grows, so dropping a number below it leaves the mark unchanged.
        if (number > m.forgottenUpTo) {
            m.forgottenUpTo = number;
            gaveUp = true;
        }
    }
    if (gaveUp)
        keepUser(user);
}

void ResendMemory::add(const std::string &user, const std::string &seq, const std::string &ticket,
                       const std::string &answer)
{
    // An unknown user or key is ignored: add() never creates a request.
    const auto u = users_.find(user);
    if (u == users_.end())
        return;
    const auto r = u->second.requests.find(key(seq, ticket));
    if (r == u->second.requests.end())
        return;
    r->second.answers.push_back(answer);
    // The request's whole entry is rewritten with all its answers.
    keepRequest(user, r->first);
}

size_t ResendMemory::size(const std::string &user) const
{
    const auto u = users_.find(user);
    return u == users_.end() ? 0 : u->second.order.size();
}

} // namespace korzgw

namespace korzgw
{

namespace
{

// The highest sequence number given up, as find() compares it.
bool givenUpTo(const std::string &s)
{
    // Accepts "-1" for none or one to 18 digits, so any other sign or an empty field refuses the
    // line.
    return s == "-1" || (!s.empty() && s.size() <= 18 && allDigits(s));
}

} // namespace

// The section's entries: each user's line under his name, each request with
// its answers under the user and the request's key. Lines, each its kind
// first:
//   user      user, the highest sequence number given up (-1: none)
//   request   user, sequence number, ticket, content
//   answer    the record
// An "answer" belongs to the request before it. (Lines of the former form
// name no user in a "request": it belongs to the "user" before it.)
DayStore::Entry ResendMemory::userEntry(const std::string &user, const Memory &m)
{
    return {user, {DayStore::fields({"user", user, std::to_string(m.forgottenUpTo)})}};
}

DayStore::Entry ResendMemory::requestEntry(const std::string &user, const std::string &key,
                                           const Request &r)
{
    // A key is split at its first '|', so "12|AB" stores sequence "12" and ticket "AB". The
    // entry's key has the same fields that forget() erases.
    const size_t bar = key.find('|');
    DayStore::Entry e{
        DayStore::fields({user, key}),
        {DayStore::fields({"request", user, key.substr(0, bar), key.substr(bar + 1), r.content})}};
    for (const std::string &a : r.answers)
        e.lines.push_back(DayStore::fields({"answer", a}));
    return e;
}

void ResendMemory::keepUser(const std::string &user) const
{
    const auto u = users_.find(user);
    // Before keepIn() there is no store, so nothing is written.
    if (store_ && u != users_.end()) {
        DayStore::Entry e = userEntry(user, u->second);
        store_->put(section_, e.key, std::move(e.lines));
    }
}

void ResendMemory::keepRequest(const std::string &user, const std::string &key) const
{
    const auto u = users_.find(user);
    if (!store_ || u == users_.end() || !u->second.requests.count(key))
        return;
    DayStore::Entry e = requestEntry(user, key, u->second.requests.at(key));
    store_->put(section_, e.key, std::move(e.lines));
}

void ResendMemory::forget(const std::string &user, const std::string &key) const
{
    if (store_)
        store_->erase(section_, DayStore::fields({user, key}));
}

void ResendMemory::keepIn(DayStore &store, const std::string &section)
{
    store_ = &store;
    section_ = section;
    // The saver writes each user's line before his requests, oldest first, so the loader's
    // remember() calls rebuild the same order.
    store.addSection(
        section,
        [this](std::vector<DayStore::Entry> &entries) {
            for (const auto &u : users_) {
                entries.push_back(userEntry(u.first, u.second));
                for (const std::string &k : u.second.order)
                    entries.push_back(requestEntry(u.first, k, u.second.requests.at(k)));
            }
        },
        [this](const std::vector<std::string> &lines, std::function<void()> &take,
               std::string &error) {
            // Lines load into a separate memory with the same limit and no store, so remember()
            // writes nothing during the load and a bad line leaves users_ as it was.
            ResendMemory kept(perUser_);
            std::string user, seq, ticket;
            std::vector<std::string> f;
            for (const std::string &line : lines) {
                // A line with no tab is taken whole as its kind.
                const std::string kind = line.substr(0, line.find('\t'));
                bool ok = false;
                if (kind == "user" && DayStore::split(line, 3, f)) {
                    ok = !f[1].empty() && givenUpTo(f[2]);
                    if (ok) {
                        user = f[1];
                        seq.clear();
                        // A user line clears seq, so an answer right after it, before any request
                        // line, is refused.
                        kept.users_[user].forgottenUpTo = std::atol(f[2].c_str());
                    }
                } else if (kind == "request" && DayStore::split(line, 5, f) && !f[1].empty()) {
                    // What key() joins: the sequence number is the part before "|".
                    ok = !f[2].empty() && f[2].find('|') == std::string::npos;
                    if (ok) {
                        user = f[1];
                        seq = f[2];
                        ticket = f[3];
                        // Each request is remembered with no answers; its "answer" lines follow
                        // and are added one by one.
                        kept.remember(user, seq, ticket, f[4], {});
                    }
                } else if (kind == "request" && DayStore::split(line, 4, f) && !user.empty()) {
                    // In the older four-field form, the request belongs to the user of the last
                    // "user" line.
                    ok = !f[1].empty() && f[1].find('|') == std::string::npos;
                    if (ok) {
                        seq = f[1];
                        ticket = f[2];
                        kept.remember(user, seq, ticket, f[3], {});
                    }
                } else if (kind == "answer" && DayStore::split(line, 2, f) && !seq.empty()) {
                    // An answer goes to the last request read.
                    ok = true;
                    kept.add(user, seq, ticket, f[1]);
                }
                if (!ok) {
                    // Any line of no known kind fails the whole section and quotes the line.
                    error = "not a line of the remembered requests: [" + line + "]";
                    return false;
                }
            }
            // take copies kept, and users_ is replaced whole only when the store calls it.
            take = [this, kept] { users_ = kept.users_; };
            return true;
        });
}

} // namespace korzgw
