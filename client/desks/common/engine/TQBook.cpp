/*
 * Keeps fixed-width quote entries in strictly rising quote-ticket order and hands them out from
 * the front. The ticket and rate are read through the two fields given at construction.
 */
#include "desks/common/engine/TQBook.h"

#include "core/text/CoreText.h"

namespace korz
{

long long TQBook::QuoteNo(const std::string &entry, long long def) const
{
    long long v = 0;
    return parseIntText(midText(entry, ticket_.pos, ticket_.width), v) ? v : def;
}

std::string TQBook::TakeFirst()
{
    if (entries_.empty())
        return std::string();
    const std::string e = entries_.front();
    entries_.erase(entries_.begin());
    std::string ticket = midText(e, ticket_.pos, ticket_.width),
                rate = midText(e, rate_.pos, rate_.width);
    ticket.resize(size_t(ticket_.width), ' ');
    rate.resize(size_t(rate_.width), ' ');
    // Example: a ticket field 5 wide and a rate field 8 wide give a 16-character result, with
    // short values padded with spaces.
    return ticket + rate + "001";
}

bool TQBook::Add(const std::string &entry)
{
    const long long last = entries_.empty() ? 0 : QuoteNo(entries_.back(), 0);
    const long long next = QuoteNo(entry, -1);
    if (next < 0 || last >= next)
        return false;
    entries_.push_back(entry);
    return true;
}

} // namespace korz
