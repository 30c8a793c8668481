/*
 * Keeps favourite keys in a vector sorted by their lowered bytes. Lookups and insertions use
 * binary search, keys that differ only in case count as one, and a stored comma-joined text is
 * split back into the same sorted set.
 */
#include "desks/common/engine/MarketBoardFavourites.h"

#include "core/text/CoreText.h"

#include <QByteArray>
#include <algorithm>

namespace korz
{
namespace
{
std::string lower(const std::string &s)
{
    return QByteArray::fromStdString(s).toLower().toStdString();
}
} // namespace

bool MarketBoardFavourites::lessNoCase(const std::string &a, const std::string &b)
{
    return lower(a) < lower(b);
}

bool MarketBoardFavourites::sameNoCase(const std::string &a, const std::string &b)
{
    return lower(a) == lower(b);
}

bool MarketBoardFavourites::has(const std::string &key) const
{
    return std::binary_search(keys_.begin(), keys_.end(), key, lessNoCase);
}

void MarketBoardFavourites::add(const std::string &key)
{
    // Inserting at the lower bound keeps keys_ sorted by lessNoCase, which has and remove rely on
    // for their binary searches.
    if (key.empty() || has(key))
        return;
    keys_.insert(std::lower_bound(keys_.begin(), keys_.end(), key, lessNoCase), key);
}

void MarketBoardFavourites::remove(const std::string &key)
{
    const auto at = std::lower_bound(keys_.begin(), keys_.end(), key, lessNoCase);
    if (at != keys_.end() && sameNoCase(*at, key))
        keys_.erase(at);
}

std::string MarketBoardFavourites::text() const
{
    std::string out;
    for (size_t i = 0; i < keys_.size(); ++i)
        out += (i ? "," : "") + keys_[i];
    return out;
}

void MarketBoardFavourites::setText(const std::string &text)
{
    keys_.clear();
    size_t from = 0;
    while (true) {
        const size_t comma = text.find(',', from);
        // Without a further comma the rest of the text is taken. Example: " a, B ,A,," gives "a"
        // and "B"; "A" is a case duplicate, and add drops the empty pieces.
        add(trimText(text.substr(from, comma == std::string::npos ? comma : comma - from)));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
}

} // namespace korz
