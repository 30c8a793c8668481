#include "stores/RecordLayouts.h"

#include "stores/GatewayIo.h"
#include "stores/IniText.h"

#include <algorithm>
#include <cstdlib>

namespace korzgw
{

namespace
{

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

bool parseNumber(const std::string &s, long &value)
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
        std::vector<std::string> offsets = tokens(ini.value(name, "cobOffset"), " ,-");
        if (offsets.size() != names.size() * 2) {
            error = "[" + name + "] colName and cobOffset do not match";
            return false;
        }
        RecordLayout layout;
        layout.msgName = name;
        for (size_t i = 0; i < names.size(); ++i) {
            long tag = 0, first = 0, last = 0;
            if (!parseNumber(names[i], tag) || !parseNumber(offsets[2 * i], first) ||
                !parseNumber(offsets[2 * i + 1], last) || last < first) {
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

bool RecordLayouts::loadSecretTags(const std::string &tagsCsvPath, std::string &error)
{
    std::string text;
    if (!readFileBytes(tagsCsvPath, text, error))
        return false;
    parseSecretTags(text);
    if (secretTags_.empty()) {
        error = tagsCsvPath + " marks no password tag";
        return false;
    }
    return true;
}

void RecordLayouts::parseSecretTags(const std::string &text)
{
    secretTags_.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const size_t c1 = line.find(',');
        const size_t c2 = c1 == std::string::npos ? c1 : line.find(',', c1 + 1);
        const size_t c3 = c2 == std::string::npos ? c2 : line.find(',', c2 + 1);
        long tag = 0;
        if (c2 != std::string::npos && line.substr(c2 + 1, c3 - c2 - 1) == "Y" &&
            parseNumber(line.substr(0, c1), tag))
            secretTags_.insert(int(tag));
    }
}

} // namespace korzgw
