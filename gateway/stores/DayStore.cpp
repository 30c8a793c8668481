#include "stores/DayStore.h"

#include "stores/DayJournal.h"
#include "stores/GatewayIo.h"

#include <algorithm>
#include <cerrno>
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

std::string systemText()
{
    return std::strerror(errno);
}

bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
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

std::string DayStore::journalText(std::string &last) const
{
    std::string out = DayJournal::head();
    std::vector<std::vector<std::string>> records{{"day", day_}};
    for (const auto &s : sections_)
        for (const Section::Slot &slot : s->slots) {
            if (!slot.live)
                continue;
            std::vector<std::string> values{"put", s->name, slot.key};
            values.insert(values.end(), slot.lines.begin(), slot.lines.end());
            records.push_back(std::move(values));
        }
    last = DayJournal::chainStart();
    for (size_t i = 0; i < records.size(); ++i)
        out += DayJournal::line(i + 1 == records.size() ? '.' : '+', records[i], last);
    return out;
}

bool DayStore::read(const std::string &text, std::string &day, KeptSections &sections,
                    bool &wholePass, std::string &error)
{
    DayJournal::Read read;
    if (!DayJournal::parse(text, read, error))
        return false;
    if (read.form == DayJournal::Form::Unchained)
        log("day store " + file_ +
            ": a journal of the former form (each line's checksum its own); kept as a chained "
            "journal from now on");
    else if (read.form == DayJournal::Form::Former)
        log("day store " + file_ + ": read in its former form; kept as a journal from now on");
    wholePass = read.passes > 0;
    const std::string cut =
        read.cutLines > 0 ? " (" + std::to_string(read.cutLines) + " lines)" : std::string();
    if (!wholePass)
        log("day store " + file_ + ": cut short before its first pass ended" + cut +
            "; it is left out, nothing of it was told");
    else if (read.cutLines > 0)
        log("day store " + file_ + ": the last pass was cut short" + cut +
            "; it is left out, nothing of it was told");
    // The sections as the passes leave them.
    std::map<std::string, Section> replayed;
    std::vector<std::string> order;
    for (const std::vector<std::string> &c : read.changes) {
        if (!replayed.count(c[1]))
            order.push_back(c[1]);
        Section &s = replayed[c[1]];
        if (c[0] == "put")
            s.set(c[2], std::vector<std::string>(c.begin() + 3, c.end()));
        else
            s.drop(c[2]);
    }
    day = read.day;
    for (const std::string &name : order)
        sections.push_back({name, replayed[name].entries()});
    return true;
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
    const auto found = DayJournal::salvage(text);
    for (const auto &owner : salvages_) {
        const auto mine = found.find(owner.first);
        if (mine != found.end())
            for (const Salvage &take : owner.second)
                take(mine->second.keys, mine->second.lines);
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
        ReadLines readLines;
        bool wholePass = false;
        readable = read(text, keptDay, kept, wholePass, error);
        if (readable && keptDay > day_) {
            readable = false;
            error = "it is of " + keptDay + ", a day after korzgw's " + day_;
        }
        const bool today = wholePass && keptDay == day_;
        if (readable && today) {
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
                readLines[k.first] = std::move(lines);
            }
            for (const Check &check : checks_)
                if (readable && !check(readLines, error))
                    readable = false;
        }
        if (readable && today) {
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
        } else if (readable && (keptDay.empty() || keptDay == day_)) {
            this->log("day store " + file_ + ": no pass of it ended; the day " + day_ +
                      " starts from the sample market");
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
        text += DayJournal::line(i + 1 == dirty_.size() ? '.' : '+', values, chain);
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
