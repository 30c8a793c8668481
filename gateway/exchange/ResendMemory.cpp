#include "exchange/ResendMemory.h"

#include "stores/DayStore.h"
#include "stores/GatewayText.h"

#include <cstdlib>

namespace korzgw
{

const char *const kForgotten = "0085";
const char *const kNotTheFirst = "0086";

const size_t ResendMemory::kPerUser;

ResendMemory::Seen ResendMemory::find(const std::string &user, const std::string &seq,
                                      const std::string &ticket, const std::string &content,
                                      std::vector<std::string> &answers) const
{
    const auto u = users_.find(user);
    if (u == users_.end())
        return Seen::New;
    const auto r = u->second.requests.find(key(seq, ticket));
    if (r != u->second.requests.end()) {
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
    Memory &m = users_[user];
    const std::string k = key(seq, ticket);
    if (m.requests.count(k))
        return;
    m.requests[k] = Request{content, answers};
    m.order.push_back(k);
    while (m.order.size() > perUser_) {
        const std::string oldest = m.order.front();
        m.order.pop_front();
        m.requests.erase(oldest);
        const long number = std::atol(oldest.substr(0, oldest.find('|')).c_str());
        if (number > m.forgottenUpTo)
            m.forgottenUpTo = number;
    }
    changed();
}

void ResendMemory::add(const std::string &user, const std::string &seq, const std::string &ticket,
                       const std::string &answer)
{
    const auto u = users_.find(user);
    if (u == users_.end())
        return;
    const auto r = u->second.requests.find(key(seq, ticket));
    if (r == u->second.requests.end())
        return;
    r->second.answers.push_back(answer);
    changed();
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
    return s == "-1" || (!s.empty() && s.size() <= 18 && allDigits(s));
}

} // namespace

void ResendMemory::keepIn(DayStore &store, const std::string &section)
{
    changed_ = [&store] { store.changed(); };
    // Lines, each its kind first, every user's requests oldest first:
    //   user      user, the highest sequence number given up (-1: none)
    //   request   sequence number, ticket, content
    //   answer    the record
    // A "request" belongs to the user before it, an "answer" to the request
    // before it.
    store.addSection(
        section,
        [this](std::vector<std::string> &lines) {
            for (const auto &u : users_) {
                lines.push_back(
                    DayStore::fields({"user", u.first, std::to_string(u.second.forgottenUpTo)}));
                for (const std::string &k : u.second.order) {
                    const Request &r = u.second.requests.at(k);
                    const size_t bar = k.find('|');
                    lines.push_back(DayStore::fields(
                        {"request", k.substr(0, bar), k.substr(bar + 1), r.content}));
                    for (const std::string &a : r.answers)
                        lines.push_back(DayStore::fields({"answer", a}));
                }
            }
        },
        [this](const std::vector<std::string> &lines, std::function<void()> &take,
               std::string &error) {
            ResendMemory kept(perUser_);
            std::string user, seq, ticket;
            std::vector<std::string> f;
            for (const std::string &line : lines) {
                const std::string kind = line.substr(0, line.find('\t'));
                bool ok = false;
                if (kind == "user" && DayStore::split(line, 3, f)) {
                    ok = !f[1].empty() && givenUpTo(f[2]) && !kept.users_.count(f[1]);
                    if (ok) {
                        user = f[1];
                        seq.clear();
                        kept.users_[user].forgottenUpTo = std::atol(f[2].c_str());
                    }
                } else if (kind == "request" && DayStore::split(line, 4, f) && !user.empty()) {
                    // What key() joins: the sequence number is the part before "|".
                    ok = !f[1].empty() && f[1].find('|') == std::string::npos;
                    if (ok) {
                        seq = f[1];
                        ticket = f[2];
                        kept.remember(user, seq, ticket, f[3], {});
                    }
                } else if (kind == "answer" && DayStore::split(line, 2, f) && !seq.empty()) {
                    ok = true;
                    kept.add(user, seq, ticket, f[1]);
                }
                if (!ok) {
                    error = "not a line of the remembered requests: [" + line + "]";
                    return false;
                }
            }
            take = [this, kept] { users_ = kept.users_; };
            return true;
        });
}

} // namespace korzgw
