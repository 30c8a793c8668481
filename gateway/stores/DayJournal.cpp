#include "stores/DayJournal.h"

#include "stores/DayStore.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace korzgw
{

const long long DayJournal::kLastPass;

namespace
{

const char *const kChainedLine = "korzgw day journal chained";
// The first line of the journal's former form, each line's checksum its own.
const char *const kJournalLine = "korzgw day journal";
// The first line of the former form: the whole day, closed by an end line.
const char *const kFormerLine = "korzgw day store";

const uint64_t kChecksumStart = 14695981039346656037ULL;

// FNV-1a: enough to tell a torn or garbled line from a whole one.
uint64_t checksum(const char *data, size_t size, uint64_t h = kChecksumStart)
{
    for (size_t i = 0; i < size; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ULL;
    }
    return h;
}

uint64_t checksum(const std::string &text)
{
    return checksum(text.data(), text.size());
}

std::string hex(uint64_t v)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
    return buf;
}

// A chained line's checksum: the line before's checksum, then its own text.
std::string chained(const std::string &before, const char *body, size_t size)
{
    return hex(checksum(body, size, checksum(before)));
}

// The shape of a journal line: a checksum of 16, a blank, the pass mark, a
// blank, the fields.
bool journalShaped(const std::string &line)
{
    return line.size() >= 19 && line[16] == ' ' && line[18] == ' ' &&
           (line[17] == '+' || line[17] == '.');
}

bool isDay(const std::string &s)
{
    return s.size() == 8 && s.find_first_not_of("0123456789") == std::string::npos;
}

// A journal's day change: the day, and the pass of the day it stands for
// (the forms before name none). A pass of any width is read, so that one
// past korzgw's count is refused as that, not as a garbled line.
bool isDayChange(const std::vector<std::string> &r)
{
    return r[0] == "day" && (r.size() == 2 || r.size() == 3) && isDay(r[1]) &&
           (r.size() == 2 ||
            (!r[2].empty() && r[2].find_first_not_of("0123456789") == std::string::npos));
}

long long passOf(const std::string &digits)
{
    const size_t lead = std::min(digits.find_first_not_of('0'), digits.size());
    return digits.size() - lead > 18 ? DayJournal::kLastPass : std::atoll(digits.c_str() + lead);
}

// The lines of a text, each ended by "\n"; the bytes after the last "\n" in
// rest.
void lines(const std::string &text, std::vector<std::string> &out, std::string &rest)
{
    size_t at = 0;
    for (;;) {
        const size_t eol = text.find('\n', at);
        if (eol == std::string::npos)
            break;
        out.push_back(text.substr(at, eol - at));
        at = eol + 1;
    }
    rest = text.substr(at);
}

bool startsWith(const std::string &text, const std::string &line)
{
    return text.compare(0, line.size() + 1, line + "\n") == 0;
}

// The section a head line of the former form opens ("[name] count"), and
// how many lines it holds; false for any other line.
bool formerHead(const std::string &line, std::string &section, size_t &count)
{
    const size_t close = line.find("] ");
    const std::string digits = close == std::string::npos ? "" : line.substr(close + 2);
    if (line.empty() || line[0] != '[' || digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    section = line.substr(1, close - 1);
    count = std::stoul(digits);
    return true;
}

bool parseJournal(const std::string &text, bool chainedLines, DayJournal::Read &read,
                  std::string &error)
{
    std::vector<std::vector<std::string>> pass;
    std::string chain = DayJournal::chainStart();
    // Where the line and the pass it is of begin; the head line is whole
    // (parse() saw it). The lines are taken one at a time from the text,
    // which may hold a whole day: no copy of it is made.
    size_t at = text.find('\n') + 1;
    read.cutAt = at;
    std::string line;
    size_t i = 1;
    for (size_t eol; (eol = text.find('\n', at)) != std::string::npos; at = eol + 1, ++i) {
        line.assign(text, at, eol - at);
        const std::string number = std::to_string(i + 1);
        std::vector<std::string> values;
        const bool shaped = journalShaped(line);
        const std::string expected = !shaped ? std::string()
                                     : chainedLines
                                         ? chained(chain, line.data() + 17, line.size() - 17)
                                         : hex(checksum(line.data() + 17, line.size() - 17));
        if (!shaped || line.compare(0, 16, expected) != 0 ||
            !DayStore::splitAll(line.substr(19), values)) {
            error = !chainedLines ? "line " + number + " does not match its checksum (garbled)"
                    : i == 1      ? "line 2 is not the journal's first line (changed or missing)"
                                  : "line " + number + " is not the line that follows line " +
                                   std::to_string(i) +
                                   " (changed, or a line missing, repeated or out of order)";
            return false;
        }
        chain = line.substr(0, 16);
        pass.push_back(std::move(values));
        if (line[17] == '+')
            continue;
        for (std::vector<std::string> &r : pass) {
            const std::string &op = r[0];
            if (read.day.empty() != (op == "day")) {
                error = "line " + number + " holds a change before the day or a second day";
                return false;
            }
            if (isDayChange(r)) {
                read.day = r[1];
                read.firstPass = r.size() == 3 ? passOf(r[2]) : 0;
            } else if ((op == "put" && r.size() >= 3) || (op == "del" && r.size() == 3)) {
                read.changes.push_back(std::move(r));
            } else {
                error = "line " + number + " is no change of the day";
                return false;
            }
        }
        pass.clear();
        ++read.passes;
        read.cutAt = eol + 1;
    }
    // Nothing of a pass is told before the pass is on disk: one that a stop
    // cut short is left out whole, the first one too (a torn last line
    // counts).
    read.cutLines = pass.size() + (at < text.size() ? 1 : 0);
    if (read.passes == 0 && !pass.empty() && isDayChange(pass[0]))
        read.day = pass[0][1];
    return true;
}

bool parseFormer(const std::string &text, DayJournal::Read &read, std::string &error)
{
    std::vector<std::string> all;
    std::string torn;
    lines(text, all, torn);
    if (!torn.empty() || all.size() < 3) {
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
    if (all[1].compare(0, 4, "day ") != 0 || !isDay(all[1].substr(4))) {
        error = "it does not begin as a day store";
        return false;
    }
    read.day = all[1].substr(4);
    for (size_t i = 2; i + 1 < all.size();) {
        std::string section;
        size_t n = 0;
        if (!formerHead(all[i], section, n)) {
            error = "line " + std::to_string(i + 1) + " is no section head";
            return false;
        }
        if (i + 1 + n > all.size() - 1) {
            error = "section [" + section + "] holds fewer lines than it says";
            return false;
        }
        // The whole section is one entry: the former form names none.
        std::vector<std::string> change{"put", section, std::string()};
        change.insert(change.end(), all.begin() + long(i) + 1, all.begin() + long(i + 1 + n));
        read.changes.push_back(std::move(change));
        i += 1 + n;
    }
    return true;
}

} // namespace

std::string DayJournal::head()
{
    return std::string(kChainedLine) + "\n";
}

std::string DayJournal::chainStart()
{
    return hex(checksum(kChainedLine));
}

std::string DayJournal::line(char mark, const std::vector<std::string> &values, std::string &chain)
{
    const std::string body = std::string(1, mark) + " " + DayStore::fields(values);
    chain = chained(chain, body.data(), body.size());
    return chain + " " + body + "\n";
}

bool DayJournal::parse(const std::string &text, Read &read, std::string &error)
{
    read = Read();
    if (startsWith(text, kChainedLine))
        return parseJournal(text, true, read, error);
    if (startsWith(text, kJournalLine)) {
        read.form = Form::Unchained;
        return parseJournal(text, false, read, error);
    }
    if (startsWith(text, kFormerLine)) {
        read.form = Form::Former;
        read.passes = 1;
        read.cutAt = text.size();
        return parseFormer(text, read, error);
    }
    // Cut short in its head line: no pass ended.
    if (std::string(kChainedLine).compare(0, text.size(), text) == 0) {
        read.cutLines = text.empty() ? 0 : 1;
        return true;
    }
    error = "it does not begin as a day store";
    return false;
}

std::map<std::string, DayJournal::Found> DayJournal::salvage(const std::string &text)
{
    // Every line that splits into fields, wherever it lies: a journal's
    // changes (the key of an entry gone too), and the lines under a section
    // head of the former form.
    std::vector<std::string> all;
    std::string torn;
    lines(text, all, torn);
    all.push_back(torn);
    std::map<std::string, Found> found;
    std::string formerSection;
    size_t formerLeft = 0;
    std::vector<std::string> values;
    for (const std::string &line : all) {
        if (formerLeft > 0) {
            --formerLeft;
            found[formerSection].lines.push_back(line);
        } else if (!formerHead(line, formerSection, formerLeft) && line.size() >= 19 &&
                   line[16] == ' ' && line[18] == ' ' &&
                   DayStore::splitAll(line.substr(19), values) && values.size() >= 3 &&
                   (values[0] == "put" || values[0] == "del")) {
            Found &section = found[values[1]];
            section.keys.push_back(values[2]);
            section.lines.insert(section.lines.end(), values.begin() + 3, values.end());
        }
    }
    return found;
}

} // namespace korzgw
