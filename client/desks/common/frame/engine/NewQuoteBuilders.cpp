/*
 * Keeps one builder per product digit in a four-slot array, slot digit-1, made on first use and
 * living until the program ends.
 */
#include "desks/common/frame/engine/NewQuoteBuilders.h"

#include <array>
#include <memory>

namespace korz
{
namespace
{
std::array<std::unique_ptr<NewQuoteBuilder>, 4> &builders()
{
    static std::array<std::unique_ptr<NewQuoteBuilder>, 4> all;
    return all;
}
} // namespace

void setNewQuoteBuilder(int digit, NewQuoteBuilder builder)
{
    // A builder without a build function is ignored, so any earlier entry for that digit stays.
    if (digit < 1 || digit > 4 || !builder.build)
        return;
    builders()[size_t(digit - 1)] = std::make_unique<NewQuoteBuilder>(std::move(builder));
}

const NewQuoteBuilder *newQuoteBuilder(int digit)
{
    if (digit < 1 || digit > 4)
        return nullptr;
    return builders()[size_t(digit - 1)].get();
}

void clearNewQuoteBuilders()
{
    for (auto &b : builders())
        b.reset();
}

} // namespace korz
