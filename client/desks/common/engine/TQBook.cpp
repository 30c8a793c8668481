#include "desks/common/engine/TQBook.h"

#include "core/text/CoreText.h"

namespace korz
{

long long TQBook::QuoteNo(const std::string &entry, long long def)
{
    long long v = 0;
    return parseIntText(midText(entry, 1, 5), v) ? v : def;
}

std::string TQBook::TakeFirst()
{
    if (entries_.empty())
        return std::string();
    const std::string e = entries_.front();
    entries_.erase(entries_.begin());
    std::string ticket = midText(e, 1, 5), rate = midText(e, 10, 8);
    ticket.resize(5, ' ');
    rate.resize(8, ' ');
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
