/*
 * Remembers each user's recent requests by sequence number and ticket, with their content and
 * answers, so that a resent request can be answered again. At most perUser_ requests are kept per
 * user, the oldest dropped first, and the highest sequence number dropped is kept as
 * forgottenUpTo. find sorts a request into new, repeat, differing or forgotten; remember stores it
 * and add appends later answers.
 */
#include "ResendMemory.h"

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
        // Same key but other content: answers stays unchanged.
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
    // A duplicate key keeps the first request and its answers.
    if (m.requests.count(k))
        return;
    m.requests[k] = Request{content, answers};
    m.order.push_back(k);
    while (m.order.size() > perUser_) {
        const std::string oldest = m.order.front();
        m.order.pop_front();
        m.requests.erase(oldest);
        // The sequence number is the key's text before '|', e.g. "17|T1" gives 17.
        const long number = std::atol(oldest.substr(0, oldest.find('|')).c_str());
        if (number > m.forgottenUpTo)
            m.forgottenUpTo = number;
    }
}

void ResendMemory::add(const std::string &user, const std::string &seq, const std::string &ticket,
                       const std::string &answer)
{
    // Answers attach only to a remembered request; an unknown user or request is ignored.
    const auto u = users_.find(user);
    if (u == users_.end())
        return;
    const auto r = u->second.requests.find(key(seq, ticket));
    if (r != u->second.requests.end())
        r->second.answers.push_back(answer);
}

size_t ResendMemory::size(const std::string &user) const
{
    const auto u = users_.find(user);
    return u == users_.end() ? 0 : u->second.order.size();
}

} // namespace korzgw
