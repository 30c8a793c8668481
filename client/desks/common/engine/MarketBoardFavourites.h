#pragma once
// A market board's favourite rows: their keys, sorted and compared without
// regard to case, and their text in Group.ini (joined by ",").
#include <string>
#include <vector>

namespace korz
{

class MarketBoardFavourites
{
  public:
    bool has(const std::string &key) const;
    // An empty key or one already held is not added.
    void add(const std::string &key);
    void remove(const std::string &key);
    bool empty() const { return keys_.empty(); }
    const std::vector<std::string> &keys() const { return keys_; }

    std::string text() const;
    // Replaces the keys by those of a stored text (each trimmed).
    void setText(const std::string &text);

    static bool lessNoCase(const std::string &a, const std::string &b);
    static bool sameNoCase(const std::string &a, const std::string &b);

  private:
    std::vector<std::string> keys_;
};

} // namespace korz
