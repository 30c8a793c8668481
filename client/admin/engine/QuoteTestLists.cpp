/*
 * Reads a product's Bond and Price lists and the shared Group list from Test.ini. The sections
 * come from a table indexed by product - 1, and each value is split at commas into trimmed
 * entries.
 */
#include "admin/engine/QuoteTestLists.h"

#include "core/text/CoreText.h"
#include "core/text/IniHelpers.h"
#include "platform/IniFile.h"

namespace korz
{
namespace
{
// Split stops after this many entries, so text after the 501st comma is never read.
constexpr size_t kMostEntries = 501;

struct ProductSections {
    const char *bonds, *prices, *listName;
};

const ProductSections kSections[] = {
    {"FraBondSelected", "FraPriceSelected", "Bond"},
    {"IrsBondSelected", "IrsPriceSelected", "IrsBond"},
    {"ForBondSelected", "ForPriceSelected", "ForBond"},
    {"OptBondSelected", "OptPriceSelected", "OptBond"},
};

const ProductSections *sectionsOf(int product)
{
    // Products outside 1 to 4 get no sections; Entries and Read then return empty results.
    return product >= 1 && product <= 4 ? &kSections[product - 1] : nullptr;
}

std::vector<std::string> readList(const IniFile &ini, const char *section, const char *key)
{
    return QuoteTestLists::Split(ini.readString(section, key, std::string()));
}
} // namespace

std::string QuoteTestLists::Path()
{
    return AppIniPath("APPDIR", "Test.ini");
}

std::string QuoteTestLists::Entries(int product)
{
    const ProductSections *s = sectionsOf(product);
    if (!s)
        return {};
    return std::string("[") + s->bonds + "] Bond, [" + s->prices + "] Price, [GroupSelected] Group";
}

std::vector<std::string> QuoteTestLists::Split(const std::string &value)
{
    std::vector<std::string> out;
    // A value that is only blanks gives no entries, but "a,,b" gives three entries, the middle one
    // empty.
    if (trimText(value).empty())
        return out;
    size_t from = 0;
    while (out.size() < kMostEntries) {
        const size_t comma = value.find(',', from);
        // Each entry runs up to the next comma, and the last one runs to the end of the value.
        out.push_back(trimText(
            value.substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    return out;
}

QuoteTestLists QuoteTestLists::Read(int product)
{
    QuoteTestLists lists;
    const ProductSections *s = sectionsOf(product);
    if (!s)
        return lists;
    // Read once: a file that cannot be read counts as not there.
    const IniFile ini(Path());
    // A file that exists but cannot be read gives found false, the same as a missing file.
    lists.found = ini.exists() && !ini.isUnreadable();
    if (!lists.found)
        return lists;
    lists.instruments = readList(ini, s->bonds, "Bond");
    lists.prices = readList(ini, s->prices, "Price");
    // Every product reads the same GroupSelected section.
    lists.groups = readList(ini, "GroupSelected", "Group");
    return lists;
}

const char *QuoteTestLists::ListName(int product)
{
    const ProductSections *s = sectionsOf(product);
    return s ? s->listName : "";
}

} // namespace korz
