/*
 * Parses ini-style text into sections, each a map of keys to values, with both section and key
 * names stored in lower case. Section names are also kept in file order, as written. loadFile
 * reads the bytes and passes them to parse, which first drops whatever an earlier parse held. The
 * lookups fold the asked names to lower case the same way, so "[Main]" is found as "main" or
 * "MAIN".
 */
#include "stores/IniText.h"

#include "stores/GatewayIo.h"

#include <cctype>
#include <sstream>

namespace korzgw
{

namespace
{

// std::isspace counts CR as space, so a CR LF line read by getline loses its trailing CR here.
std::string trimSpace(const std::string &s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

} // namespace

std::string IniText::lower(const std::string &s)
{
    std::string r = s;
    // Each byte is cast to unsigned char before std::tolower, since a negative char value would be
    // outside what tolower accepts.
    for (char &c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool IniText::loadFile(const std::string &path, std::string &error)
{
    std::string text;
    if (!readFileBytes(path, text, error))
        return false;
    parse(text);
    return true;
}

void IniText::parse(const std::string &text)
{
    sections_.clear();
    order_.clear();
    std::map<std::string, std::string> *current = nullptr;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = trimSpace(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // A header with no ']' takes the rest of the line as its name: "[abc" names abc, while
            // "[a]b" names a.
            size_t close = line.find(']');
            std::string name =
                line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            std::string key = lower(name);
            if (sections_.count(key)) {
                // The keys under the repeated header are skipped too, until the next new header.
                current = nullptr; // a repeated section is ignored
                continue;
            }
            current = &sections_[key];
            order_.push_back(name);
            continue;
        }
        // Lines before the first header are dropped the same way.
        if (!current)
            continue;
        size_t eq = line.find('=');
        // A line without '=' becomes a key with an empty value, so hasKey finds it while value
        // returns empty.
        std::string key = trimSpace(eq == std::string::npos ? line : line.substr(0, eq));
        std::string value =
            eq == std::string::npos ? std::string() : trimSpace(line.substr(eq + 1));
        current->insert(std::make_pair(lower(key), value)); // the first definition wins
    }
}

bool IniText::hasSection(const std::string &section) const
{
    return sections_.count(lower(section)) != 0;
}

bool IniText::hasKey(const std::string &section, const std::string &key) const
{
    auto s = sections_.find(lower(section));
    return s != sections_.end() && s->second.count(lower(key)) != 0;
}

std::string IniText::value(const std::string &section, const std::string &key) const
{
    auto s = sections_.find(lower(section));
    if (s == sections_.end())
        return std::string();
    auto k = s->second.find(lower(key));
    return k == s->second.end() ? std::string() : k->second;
}

} // namespace korzgw
