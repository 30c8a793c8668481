#include "stores/DayStore.h"

#include "stores/GatewayIo.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korzgw
{

const size_t DayStore::kCompactAt;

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

// What the first line of a chained journal follows.
std::string chainStart()
{
    return hex(checksum(kChainedLine));
}

// The shape of a journal line: a checksum of 16, a blank, the pass mark, a
// blank, the fields.
bool journalShaped(const std::string &line)
{
    return line.size() >= 19 && line[16] == ' ' && line[18] == ' ' &&
           (line[17] == '+' || line[17] == '.');
}

std::string systemText()
{
    return std::strerror(errno);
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

} // namespace

// A section's entries in their order; an entry that is gone leaves its place
// empty until the next compaction, so the order stays that of the file.
struct DayStore::Section {
    struct Slot {
        std::string key;
        std::vector<std::string> lines;
        bool live;
    };
    std::string name;
    Save save;
    Read read;
    std::vector<Slot> slots;
    std::unordered_map<std::string, size_t> at;
    std::set<std::string> dirtyKeys;

    // False when the entry holds these lines already.
    bool set(const std::string &key, std::vector<std::string> lines)
    {
        const auto it = at.find(key);
        if (it == at.end()) {
            at[key] = slots.size();
            slots.push_back(Slot{key, std::move(lines), true});
            return true;
        }
        Slot &slot = slots[it->second];
        if (slot.lines == lines)
            return false;
        slot.lines = std::move(lines);
        return true;
    }
    bool drop(const std::string &key)
    {
        const auto it = at.find(key);
        if (it == at.end())
            return false;
        slots[it->second].live = false;
        slots[it->second].lines.clear();
        at.erase(it);
        return true;
    }
    void clear()
    {
        slots.clear();
        at.clear();
        dirtyKeys.clear();
    }
    // The places of the entries that are gone are given up.
    void pack()
    {
        std::vector<Slot> kept;
        at.clear();
        for (Slot &s : slots)
            if (s.live) {
                at[s.key] = kept.size();
                kept.push_back(std::move(s));
            }
        slots.swap(kept);
    }
    Kept entries() const
    {
        Kept out;
        for (const Slot &s : slots)
            if (s.live)
                out.push_back({s.key, s.lines});
        return out;
    }
};

DayStore::DayStore() = default;

DayStore::~DayStore()
{
    closeJournal();
}

DayStore::Section &DayStore::section(const std::string &name)
{
    const auto it = byName_.find(name);
    if (it != byName_.end())
        return *it->second;
    sections_.emplace_back(new Section);
    sections_.back()->name = name;
    byName_[name] = sections_.back().get();
    return *sections_.back();
}

void DayStore::addSection(const std::string &name, Save save, Read read)
{
    Section &s = section(name);
    s.save = std::move(save);
    s.read = std::move(read);
}

void DayStore::addSalvage(const std::string &name, Salvage salvage)
{
    salvages_[name].push_back(std::move(salvage));
}

void DayStore::markDirty(Section &s, const std::string &key)
{
    if (s.dirtyKeys.insert(key).second)
        dirty_.push_back({&s, key});
}

void DayStore::put(const std::string &name, const std::string &key, std::vector<std::string> lines)
{
    // Before open() the owners' state is all there is: open() saves it whole.
    if (!opened_)
        return;
    Section &s = section(name);
    if (s.set(key, std::move(lines)))
        markDirty(s, key);
}

void DayStore::erase(const std::string &name, const std::string &key)
{
    if (!opened_)
        return;
    Section &s = section(name);
    if (s.drop(key))
        markDirty(s, key);
}

void DayStore::changed(const std::string &name)
{
    if (!opened_)
        return;
    rescans_.insert(&section(name));
}

void DayStore::rescan(Section &s)
{
    if (!s.save)
        return;
    std::vector<Entry> now;
    s.save(now);
    std::set<std::string> seen;
    for (Entry &e : now) {
        // A key given twice would lose an entry: the later one is told apart.
        std::string key = e.key;
        for (int n = 2; !seen.insert(key).second; ++n)
            key = e.key + "#" + std::to_string(n);
        if (s.set(key, std::move(e.lines)))
            markDirty(s, key);
    }
    std::vector<std::string> gone;
    for (const Section::Slot &slot : s.slots)
        if (slot.live && !seen.count(slot.key))
            gone.push_back(slot.key);
    for (const std::string &key : gone)
        if (s.drop(key))
            markDirty(s, key);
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

bool DayStore::splitAll(const std::string &line, std::vector<std::string> &values)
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
    return true;
}

bool DayStore::split(const std::string &line, size_t count, std::vector<std::string> &values)
{
    return splitAll(line, values) && values.size() == count;
}

// A line of the journal: its checksum (of the line before's checksum and
// its own text), "+" (more of its pass follow) or "." (the pass ends here),
// then the fields.
std::string DayStore::record(char mark, const std::vector<std::string> &values, std::string &chain)
{
    const std::string body = std::string(1, mark) + " " + fields(values);
    chain = chained(chain, body.data(), body.size());
    return chain + " " + body + "\n";
}

std::string DayStore::journalText(std::string &last) const
{
    std::string out = std::string(kChainedLine) + "\n";
    std::vector<std::vector<std::string>> records{{"day", day_}};
    for (const auto &s : sections_)
        for (const Section::Slot &slot : s->slots) {
            if (!slot.live)
                continue;
            std::vector<std::string> values{"put", s->name, slot.key};
            values.insert(values.end(), slot.lines.begin(), slot.lines.end());
            records.push_back(std::move(values));
        }
    last = chainStart();
    for (size_t i = 0; i < records.size(); ++i)
        out += record(i + 1 == records.size() ? '.' : '+', records[i], last);
    return out;
}

bool DayStore::parseJournal(const std::string &text, bool chainedLines, std::string &day,
                            KeptSections &sections, std::string &error)
{
    std::vector<std::string> all;
    std::string torn;
    lines(text, all, torn);
    // The sections as the passes leave them, each pass whole.
    std::map<std::string, Section> replayed;
    std::vector<std::string> order;
    std::vector<std::vector<std::string>> pass;
    size_t passLines = 0;
    std::string chain = chainStart();
    for (size_t i = 1; i < all.size(); ++i) {
        const std::string &line = all[i];
        const std::string number = std::to_string(i + 1);
        std::vector<std::string> values;
        const bool shaped = journalShaped(line);
        const std::string expected = !shaped ? std::string()
                                     : chainedLines
                                         ? chained(chain, line.data() + 17, line.size() - 17)
                                         : hex(checksum(line.data() + 17, line.size() - 17));
        if (!shaped || line.compare(0, 16, expected) != 0 || !splitAll(line.substr(19), values)) {
            error = !chainedLines ? "line " + number + " does not match its checksum (garbled)"
                    : i == 1      ? "line 2 is not the journal's first line (changed or missing)"
                                  : "line " + number + " is not the line that follows line " +
                                   std::to_string(i) +
                                   " (changed, or a line missing, repeated or out of order)";
            return false;
        }
        chain = line.substr(0, 16);
        pass.push_back(std::move(values));
        ++passLines;
        if (line[17] == '+')
            continue;
        for (const std::vector<std::string> &r : pass) {
            const std::string &op = r[0];
            if (day.empty() != (op == "day")) {
                error = "line " + number + " holds a change before the day or a second day";
                return false;
            }
            if (op == "day" && r.size() == 2 && isDay(r[1])) {
                day = r[1];
            } else if ((op == "put" && r.size() >= 3) || (op == "del" && r.size() == 3)) {
                if (!replayed.count(r[1]))
                    order.push_back(r[1]);
                Section &s = replayed[r[1]];
                if (op == "put")
                    s.set(r[2], std::vector<std::string>(r.begin() + 3, r.end()));
                else
                    s.drop(r[2]);
            } else {
                error = "line " + number + " is no change of the day";
                return false;
            }
        }
        pass.clear();
        passLines = 0;
    }
    if (day.empty()) {
        error = "it ends before its day (torn)";
        return false;
    }
    // Nothing of a pass is told before the pass is on disk: one that a stop
    // cut short is left out whole.
    if (passLines > 0 || !torn.empty())
        log("day store " + file_ + ": the last pass was cut short (" +
            std::to_string(passLines + (torn.empty() ? 0 : 1)) +
            " lines); it is left out, nothing of it was told");
    for (const std::string &name : order)
        sections.push_back({name, replayed[name].entries()});
    return true;
}

bool DayStore::parseFormer(const std::string &text, std::string &day, KeptSections &sections,
                           std::string &error) const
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
        // The whole section is one entry: the former form names none.
        sections.push_back(
            {head.substr(1, close - 1),
             {{std::string(), std::vector<std::string>(all.begin() + long(i) + 1,
                                                       all.begin() + long(i + 1 + n))}}});
        i += 1 + n;
    }
    return true;
}

bool DayStore::parse(const std::string &text, std::string &day, KeptSections &sections,
                     std::string &error)
{
    if (startsWith(text, kChainedLine))
        return parseJournal(text, true, day, sections, error);
    if (startsWith(text, kJournalLine)) {
        if (!parseJournal(text, false, day, sections, error))
            return false;
        log("day store " + file_ +
            ": a journal of the former form (each line's checksum its own); kept as a chained "
            "journal from now on");
        return true;
    }
    if (startsWith(text, kFormerLine)) {
        if (!parseFormer(text, day, sections, error))
            return false;
        log("day store " + file_ + ": read in its former form; kept as a journal from now on");
        return true;
    }
    error = text.empty() || std::string(kChainedLine).compare(0, text.size(), text) == 0
                ? "it ends before its day (torn)"
                : "it does not begin as a day store";
    return false;
}

bool DayStore::setAside(const std::string &why)
{
    std::string aside;
    for (int n = 1; n < 1000; ++n) {
        aside = file_ + ".unread-" + std::to_string(n);
        if (!exists(aside))
            break;
    }
    if (std::rename(file_.c_str(), aside.c_str()) != 0) {
        why_ = why + "; it cannot be set aside as " + aside + " either: " + systemText();
        return false;
    }
    log("day store " + file_ + " not read: " + why + "; kept as " + aside +
        "; the day starts from the sample market, its running numbers after the highest in it");
    return true;
}

void DayStore::salvage(const std::string &text)
{
    // Every line that splits into fields, wherever it lies: a journal's
    // changes, and the lines under a section head of the former form.
    std::vector<std::string> all;
    std::string torn;
    lines(text, all, torn);
    all.push_back(torn);
    std::map<std::string, std::vector<std::string>> found;
    std::string formerSection;
    size_t formerLeft = 0;
    std::vector<std::string> values;
    for (const std::string &line : all) {
        if (formerLeft > 0) {
            --formerLeft;
            found[formerSection].push_back(line);
            continue;
        }
        const size_t close = line.find("] ");
        if (!line.empty() && line[0] == '[' && close != std::string::npos &&
            line.size() - close - 2 <= 9 && line.size() > close + 2 &&
            line.find_first_not_of("0123456789", close + 2) == std::string::npos) {
            formerSection = line.substr(1, close - 1);
            formerLeft = std::stoul(line.substr(close + 2));
            continue;
        }
        if (line.size() >= 19 && line[16] == ' ' && line[18] == ' ' &&
            splitAll(line.substr(19), values) && values.size() >= 3 && values[0] == "put")
            found[values[1]].insert(found[values[1]].end(), values.begin() + 3, values.end());
    }
    for (const auto &owner : salvages_) {
        const auto mine = found.find(owner.first);
        if (mine != found.end())
            for (const Salvage &take : owner.second)
                take(mine->second);
    }
}

DayStore::Start DayStore::open(const std::string &file, const std::string &day, Log log,
                               bool setAsideUnread)
{
    closeJournal();
    file_ = file;
    day_ = day;
    log_ = std::move(log);
    why_.clear();
    held_ = false;
    opened_ = true;
    compactPending_ = journalTorn_ = compactFailing_ = false;
    dirty_.clear();
    rescans_.clear();
    // The owners' state is what counts now; sections without an owner come
    // only from the file.
    for (auto it = sections_.begin(); it != sections_.end();) {
        (*it)->clear();
        if ((*it)->save) {
            ++it;
            continue;
        }
        byName_.erase((*it)->name);
        it = sections_.erase(it);
    }
    Start start = Start::Fresh;
    std::string text, error;
    bool readable = true;
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) {
        readable = false;
        error = "it cannot be opened: " + systemText();
    } else if (fd >= 0) {
        char buf[65536];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                text.append(buf, size_t(n));
        if (n < 0) {
            readable = false;
            error = "it cannot be read: " + systemText();
        }
        ::close(fd);
    }
    if (fd >= 0 && readable) {
        std::string keptDay;
        KeptSections kept;
        std::vector<std::function<void()>> takes;
        std::vector<std::pair<std::string, Kept>> ownerless;
        readable = parse(text, keptDay, kept, error);
        if (readable && keptDay > day_) {
            readable = false;
            error = "it is of " + keptDay + ", a day after korzgw's " + day_;
        }
        if (readable && keptDay == day_) {
            for (const auto &k : kept) {
                const auto owner = byName_.find(k.first);
                if (owner == byName_.end() || !owner->second->read) {
                    this->log("day store " + file_ + ": section [" + k.first +
                              "] has no owner here; it is kept as it was");
                    ownerless.push_back(k);
                    continue;
                }
                std::vector<std::string> lines;
                for (const auto &entry : k.second)
                    lines.insert(lines.end(), entry.second.begin(), entry.second.end());
                std::function<void()> take;
                std::string why;
                if (!owner->second->read(lines, take, why)) {
                    readable = false;
                    error = "section [" + k.first + "]: " + why;
                    break;
                }
                takes.push_back(take);
            }
            for (const Check &check : checks_)
                if (readable && !check(error))
                    readable = false;
        }
        if (readable && keptDay == day_) {
            for (const auto &take : takes)
                if (take)
                    take();
            for (auto &k : ownerless) {
                Section &s = section(k.first);
                for (auto &entry : k.second)
                    s.set(entry.first, std::move(entry.second));
            }
            this->log("day store " + file_ + ": the day " + day_ + " goes on");
            start = Start::Resumed;
        } else if (readable) {
            this->log("day store " + file_ + ": a new day " + day_ + " after " + keptDay);
        }
    }
    if (!readable) {
        // What cannot be read is never overwritten: nothing is kept until
        // it is set aside.
        why_ = error;
        held_ = true;
        if (!setAsideUnread || !setAside(error))
            return Start::Refused;
        held_ = false;
        salvage(text);
        start = Start::SetAside;
    }
    // The journal starts again from the day as it stands.
    for (auto &s : sections_)
        rescan(*s);
    dirty_.clear();
    for (auto &s : sections_)
        s->dirtyKeys.clear();
    if (!compact()) {
        held_ = true;
        return Start::Unwritten;
    }
    return start;
}

bool DayStore::flush()
{
    if (held_ || file_.empty()) {
        dirty_.clear();
        rescans_.clear();
        for (auto &s : sections_)
            s->dirtyKeys.clear();
        return true;
    }
    for (Section *s : rescans_)
        rescan(*s);
    rescans_.clear();
    if (dirty_.empty())
        return true;
    if (compactPending_) {
        // A whole new journal holds every change.
        if (compact())
            return true;
        // A journal whose end is not known takes no more lines.
        if (journalTorn_ || (journal_ < 0 && !reopenJournal())) {
            dirty_.clear();
            for (auto &s : sections_)
                s->dirtyKeys.clear();
            return false;
        }
        compactionFailed();
    }
    std::string text;
    std::string chain = chain_;
    for (size_t i = 0; i < dirty_.size(); ++i) {
        Section &s = *dirty_[i].first;
        const std::string &key = dirty_[i].second;
        const auto at = s.at.find(key);
        std::vector<std::string> values{at == s.at.end() ? "del" : "put", s.name, key};
        if (at != s.at.end()) {
            const std::vector<std::string> &lines = s.slots[at->second].lines;
            values.insert(values.end(), lines.begin(), lines.end());
        }
        text += record(i + 1 == dirty_.size() ? '.' : '+', values, chain);
        s.dirtyKeys.erase(key);
    }
    dirty_.clear();
    if (!append(text)) {
        why_ = "cannot write " + file_ + ": " + systemText();
        // What the file holds after a failed write is not known: the next
        // write is a whole new journal.
        closeJournal();
        compactPending_ = journalTorn_ = true;
        return false;
    }
    chain_ = chain;
    size_ += text.size();
    // The pass is on disk whether or not the journal can be written anew.
    if (size_ > compactAt_ && size_ > 2 * compactedSize_ && !compact())
        compactionFailed();
    return true;
}

bool DayStore::append(const std::string &text)
{
    if (journal_ < 0) {
        errno = EBADF;
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(journal_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return ::fdatasync(journal_) == 0;
}

bool DayStore::compact()
{
    std::string last;
    const std::string whole = journalText(last);
    std::string error;
    if (!replaceFileDurably(file_, whole, file_ + ".new", error)) {
        // The journal on disk is as it was.
        why_ = error;
        compactPending_ = true;
        return false;
    }
    closeJournal();
    for (auto &s : sections_) {
        s->pack();
        s->dirtyKeys.clear();
    }
    dirty_.clear();
    chain_ = last;
    size_ = compactedSize_ = whole.size();
    compactPending_ = journalTorn_ = false;
    if (!reopenJournal()) {
        compactPending_ = true;
        return false;
    }
    if (compactFailing_)
        log("day store: " + file_ + " written anew");
    compactFailing_ = false;
    return true;
}

bool DayStore::reopenJournal()
{
    journal_ = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (journal_ >= 0)
        return true;
    why_ = "cannot write " + file_ + ": " + systemText();
    return false;
}

void DayStore::compactionFailed()
{
    // Said once, not at every pass while the disk stays full.
    if (!compactFailing_)
        log("day store: " + why_ + "; the journal goes on in " + file_ +
            " and is written anew at a later pass");
    compactFailing_ = true;
}

void DayStore::closeJournal()
{
    if (journal_ >= 0)
        ::close(journal_);
    journal_ = -1;
}

} // namespace korzgw
