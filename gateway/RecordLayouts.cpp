/*
 * Parses an ini text into record layouts, one per section, keyed by section name. A section's
 * colName lists numeric tags and its cobOffset one first-last offset pair per tag, from which each
 * column gets its tag, start and length. parse clears earlier layouts first and returns false with
 * the reason at the first bad section, keeping the sections read before it.
 */
#include "RecordLayouts.h"

#include "GatewayIo.h"
#include "IniText.h"

#include <algorithm>
#include <cstdlib>

namespace korzgw
{

namespace
{

// Splits on any of the delimiters and drops empty pieces, e.g. "1, 2" gives "1" and "2".
std::vector<std::string> tokens(const std::string &s, const std::string &delims)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (delims.find(c) != std::string::npos) {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

// Only 1 to 9 digits are accepted, with no sign, so the value always fits an int.
bool number(const std::string &s, long &value)
{
    if (s.empty() || s.size() > 9)
        return false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    value = std::atol(s.c_str());
    return true;
}

} // namespace

const Column *RecordLayout::find(int tag) const
{
    for (const Column &c : columns) {
        if (c.tag == tag)
            return &c;
    }
    return nullptr;
}

// The largest column end, not the sum of lengths, so gaps and overlaps count once; 0 with no
// columns.
size_t RecordLayout::fixedLength() const
{
    size_t len = 0;
    for (const Column &c : columns)
        len = std::max(len, c.end());
    return len;
}

bool RecordLayouts::loadFile(const std::string &path, std::string &error)
{
    std::string text;
    if (!readFileBytes(path, text, error))
        return false;
    if (!parse(text, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool RecordLayouts::parse(const std::string &text, std::string &error)
{
    layouts_.clear();
    IniText ini;
    ini.parse(text);
    for (const std::string &name : ini.sections()) {
        if (!ini.hasKey(name, "colName") || !ini.hasKey(name, "cobOffset")) {
            error = "[" + name + "] lacks colName or cobOffset";
            return false;
        }
        std::vector<std::string> names = tokens(ini.value(name, "colName"), " ,");
        // Splitting on '-' too turns "0-3,4-9" into four numbers, two per column name.
        std::vector<std::string> offsets = tokens(ini.value(name, "cobOffset"), " ,-");
        if (offsets.size() != names.size() * 2) {
            error = "[" + name + "] colName and cobOffset do not match";
            return false;
        }
        RecordLayout layout;
        layout.msgName = name;
        for (size_t i = 0; i < names.size(); ++i) {
            long tag = 0, first = 0, last = 0;
            // A pair such as 4-9 gives first 4 and length 6; 4-4 gives length 1, and 9-4 is
            // rejected.
            if (!number(names[i], tag) || !number(offsets[2 * i], first) ||
                !number(offsets[2 * i + 1], last) || last < first) {
                error = "[" + name + "] bad column " + names[i];
                return false;
            }
            Column c;
            c.tag = static_cast<int>(tag);
            c.first = static_cast<size_t>(first);
            c.length = static_cast<size_t>(last - first + 1);
            layout.columns.push_back(c);
        }
        layouts_[name] = layout;
    }
    return true;
}

const RecordLayout *RecordLayouts::find(const std::string &msgName) const
{
    auto it = layouts_.find(msgName);
    return it == layouts_.end() ? nullptr : &it->second;
}

std::vector<std::string> RecordLayouts::names() const
{
    std::vector<std::string> out;
    for (const auto &l : layouts_)
        out.push_back(l.first);
    return out;
}

} // namespace korzgw
