#include "stores/DayStore.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace korzgw
{

namespace
{

const char *const kFirstLine = "korzgw day store";

// FNV-1a: enough to tell a torn or garbled file from a whole one.
uint64_t checksum(const std::string &text)
{
    uint64_t h = 14695981039346656037ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

std::string hex(uint64_t v)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
    return buf;
}

bool isDay(const std::string &s)
{
    return s.size() == 8 && s.find_first_not_of("0123456789") == std::string::npos;
}

bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The lines of a text, each ended by "\n".
bool lines(const std::string &text, std::vector<std::string> &out)
{
    size_t at = 0;
    while (at < text.size()) {
        const size_t eol = text.find('\n', at);
        if (eol == std::string::npos)
            return false;
        out.push_back(text.substr(at, eol - at));
        at = eol + 1;
    }
    return true;
}

} // namespace

void DayStore::addSection(const std::string &name, Save save, Read read)
{
    for (Section &s : sections_)
        if (s.name == name) {
            s.save = std::move(save);
            s.read = std::move(read);
            return;
        }
    sections_.push_back(Section{name, std::move(save), std::move(read)});
}

std::string DayStore::fields(const std::vector<std::string> &values)
{
    std::string line;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            line += '\t';
        // None of these bytes is the second byte of a Big5 character.
        for (char c : values[i]) {
            if (c == '%')
                line += "%25";
            else if (c == '\t')
                line += "%09";
            else if (c == '\n')
                line += "%0A";
            else if (c == '\r')
                line += "%0D";
            else
                line += c;
        }
    }
    return line;
}

bool DayStore::split(const std::string &line, size_t count, std::vector<std::string> &values)
{
    values.assign(1, std::string());
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            values.push_back(std::string());
            continue;
        }
        if (c != '%') {
            values.back() += c;
            continue;
        }
        const std::string code = line.substr(i + 1, 2);
        if (code == "25")
            values.back() += '%';
        else if (code == "09")
            values.back() += '\t';
        else if (code == "0A")
            values.back() += '\n';
        else if (code == "0D")
            values.back() += '\r';
        else
            return false;
        i += 2;
    }
    return values.size() == count;
}

std::string DayStore::text() const
{
    std::string body = std::string(kFirstLine) + "\n" + "day " + day_ + "\n";
    size_t count = 2;
    for (const Section &s : sections_) {
        std::vector<std::string> kept;
        s.save(kept);
        body += "[" + s.name + "] " + std::to_string(kept.size()) + "\n";
        for (const std::string &line : kept) {
            // A field joined by fields() has no line break; anything else
            // would tear the file, so it is not written as it is.
            body += line.find('\n') == std::string::npos ? line : fields({line});
            body += "\n";
        }
        count += kept.size() + 1;
    }
    return body + "end " + std::to_string(count) + " " + hex(checksum(body)) + "\n";
}

bool DayStore::parse(const std::string &text, std::string &day,
                     std::vector<std::pair<std::string, std::vector<std::string>>> &sections,
                     std::string &error) const
{
    std::vector<std::string> all;
    if (!lines(text, all) || all.size() < 3) {
        error = "it ends in the middle of a line (torn)";
        return false;
    }
    const std::string &end = all.back();
    const std::string body = text.substr(0, text.size() - end.size() - 1);
    const std::string expected =
        "end " + std::to_string(all.size() - 1) + " " + hex(checksum(body));
    if (end.compare(0, 4, "end ") != 0) {
        error = "its last line is not its end line (torn)";
        return false;
    }
    if (end != expected) {
        error = "its end line does not match what it holds (garbled)";
        return false;
    }
    if (all[0] != kFirstLine || all[1].compare(0, 4, "day ") != 0 || !isDay(all[1].substr(4))) {
        error = "it does not begin as a day store";
        return false;
    }
    day = all[1].substr(4);
    for (size_t i = 2; i + 1 < all.size();) {
        const std::string &head = all[i];
        const size_t close = head.find("] ");
        const std::string count = close == std::string::npos ? "" : head.substr(close + 2);
        if (head.empty() || head[0] != '[' || count.empty() || count.size() > 9 ||
            count.find_first_not_of("0123456789") != std::string::npos) {
            error = "line " + std::to_string(i + 1) + " is no section head";
            return false;
        }
        const size_t n = std::stoul(count);
        if (i + 1 + n > all.size() - 1) {
            error = "section " + head.substr(0, close + 1) + " holds fewer lines than it says";
            return false;
        }
        sections.push_back(
            {head.substr(1, close - 1),
             std::vector<std::string>(all.begin() + long(i) + 1, all.begin() + long(i + 1 + n))});
        i += 1 + n;
    }
    return true;
}

std::string DayStore::setAside(const std::string &why)
{
    std::string aside;
    for (int n = 1; n < 1000; ++n) {
        aside = file_ + ".unread-" + std::to_string(n);
        if (!exists(aside))
            break;
    }
    if (std::rename(file_.c_str(), aside.c_str()) != 0) {
        // Never overwrite what could not be read.
        held_ = true;
        log("day store " + file_ + " not read: " + why +
            "; it cannot be set aside either, so korzgw keeps no day store until it is moved; "
            "the day starts from the sample market");
        return std::string();
    }
    log("day store " + file_ + " not read: " + why + "; kept as " + aside +
        "; the day starts from the sample market");
    return aside;
}

DayStore::Start DayStore::open(const std::string &file, const std::string &day, Log log)
{
    file_ = file;
    day_ = day;
    log_ = std::move(log);
    held_ = false;
    Start start = Start::Fresh;
    std::ifstream in(file_, std::ios::binary);
    if (!in && exists(file_)) {
        setAside("it cannot be opened");
        start = Start::SetAside;
    } else if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        in.close();
        std::string keptDay, error;
        std::vector<std::pair<std::string, std::vector<std::string>>> kept;
        std::vector<std::function<void()>> takes;
        bool readable = parse(text.str(), keptDay, kept, error);
        if (readable && keptDay > day_) {
            readable = false;
            error = "it is of " + keptDay + ", a day after korzgw's " + day_;
        }
        if (readable && keptDay == day_) {
            for (const auto &section : kept) {
                const Section *owner = nullptr;
                for (const Section &s : sections_)
                    if (s.name == section.first)
                        owner = &s;
                if (!owner) {
                    this->log("day store " + file_ + ": section [" + section.first +
                              "] has no owner here; it is left out");
                    continue;
                }
                std::function<void()> take;
                std::string why;
                if (!owner->read(section.second, take, why)) {
                    readable = false;
                    error = "section [" + section.first + "]: " + why;
                    break;
                }
                takes.push_back(take);
            }
        }
        if (!readable) {
            setAside(error);
            start = Start::SetAside;
        } else if (keptDay == day_) {
            for (const auto &take : takes)
                if (take)
                    take();
            this->log("day store " + file_ + ": the day " + day_ + " goes on");
            start = Start::Resumed;
        } else {
            this->log("day store " + file_ + ": a new day " + day_ + " after " + keptDay);
        }
    }
    dirty_ = true;
    flush();
    return start;
}

bool DayStore::flush()
{
    if (!dirty_ || held_ || file_.empty())
        return true;
    if (!write())
        return false;
    dirty_ = false;
    return true;
}

bool DayStore::write()
{
    const std::string temp = file_ + ".new";
    std::string failure;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text();
        if (!out.flush())
            failure = "cannot write " + temp;
    }
    // Renamed over the old file, so a crash leaves one whole file or the other.
    if (failure.empty() && std::rename(temp.c_str(), file_.c_str()) != 0)
        failure = "cannot replace " + file_;
    // Said once, not at every change while the disk stays full.
    if (!failure.empty() && !failing_)
        log("day store: " + failure + "; the day is kept again once it can be written");
    if (failure.empty() && failing_)
        log("day store: " + file_ + " written again");
    failing_ = !failure.empty();
    return !failing_;
}

} // namespace korzgw
