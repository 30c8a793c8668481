// A small reader of ini-style text with the rules of the record-layout
// profile: the first section of a name and the first key of a section win,
// names compare without regard to case, ";" starts a comment, CR LF is fine.
#ifndef KORZGW_INITEXT_H
#define KORZGW_INITEXT_H

#include <map>
#include <string>
#include <vector>

namespace korzgw
{

class IniText
{
  public:
    // Reads the file; false with a reason when it cannot be read.
    bool loadFile(const std::string &path, std::string &error);
    void parse(const std::string &text);

    bool hasSection(const std::string &section) const;
    // Empty when the section or the key is missing.
    std::string value(const std::string &section, const std::string &key) const;
    bool hasKey(const std::string &section, const std::string &key) const;
    // Section names in file order, as written.
    const std::vector<std::string> &sections() const { return order_; }

  private:
    static std::string lower(const std::string &s);
    std::map<std::string, std::map<std::string, std::string>> sections_;
    std::vector<std::string> order_;
};

} // namespace korzgw

#endif
