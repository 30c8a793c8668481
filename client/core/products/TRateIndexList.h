#pragma once
// Rate-index codes and their names, sorted by code; the FRA and IRS windows
// and menus are made per rate index.
#include <string>
#include <vector>

namespace korz
{

struct TRateIndexRec {
    std::string Code; // two bytes, trimmed
    std::string Name; // at most 15 bytes
};

class TRateIndexList
{
  public:
    // Adds Code (trimmed) with Name (cut to 15 bytes, up to a zero byte); a
    // code already listed is not added again.
    void Add(const std::string &Code, const std::string &Name);
    void Clear() { items.clear(); }
    int Count() const { return static_cast<int>(items.size()); }
    const TRateIndexRec &operator[](int i) const { return items[static_cast<size_t>(i)]; }

    // "-9999" when the code is not listed; "-999" when the list is empty.
    std::string GetRateIndexName(const std::string &Code) const;
    // The code of the first index whose name equals Name (with case);
    // "-9999" when none; "-999" when the list is empty.
    std::string GetRateIndexCode(const std::string &Name) const;

  private:
    std::vector<TRateIndexRec> items;
};

// The client-wide list (nullptr until the main window creates it).
extern TRateIndexList *RateIndexList;
// Lookups on RateIndexList; "-999" while it does not exist.
std::string GetRateIndexName(const std::string &Code);
std::string GetRateIndexCode(const std::string &Name);

} // namespace korz
