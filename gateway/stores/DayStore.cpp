#include "stores/DayStore.h"

#include "stores/DayJournal.h"
#include "stores/GatewayIo.h"
#include "stores/PercentEscape.h"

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

// Anything by the name, a link to nothing too: never renamed over.
bool taken(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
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
    // The entries, moved out of the section.
    Kept takeEntries()
    {
        Kept out;
        for (Slot &s : slots)
            if (s.live)
                out.push_back({std::move(s.key), std::move(s.lines)});
        clear();
        return out;
    }
};

DayStore::DayStore() = default;

DayStore::~DayStore()
{
    closeJournal();
    closeMark();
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

void DayStore::markSection(const std::string &name)
{
    if (std::find(marked_.begin(), marked_.end(), name) == marked_.end())
        marked_.push_back(name);
}

std::string DayStore::markFile(const std::string &file)
{
    const std::string store = ".store";
    if (file.size() > store.size() &&
        file.compare(file.size() - store.size(), store.size(), store) == 0)
        return file.substr(0, file.size() - store.size()) + ".mark";
    return file + ".mark";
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
    // None of these bytes is the second byte of a Big5 character.
    static const EscapedBytes kField = escapedBytesWhere(
        [](unsigned char b) { return b == '%' || b == '\t' || b == '\n' || b == '\r'; });
    std::string line;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            line += '\t';
        appendPercentEscaped(line, values[i], kField);
    }
    return line;
}

bool DayStore::splitAll(const std::string &line, std::vector<std::string> &values)
{
    values.assign(1, std::string());
    // The bytes up to the next tab or escape go in whole: a field is made
    // at its size, not grown byte by byte.
    for (size_t i = 0; i < line.size(); ++i) {
        const size_t stop = std::min(line.find_first_of("\t%", i), line.size());
        values.back().append(line, i, stop - i);
        i = stop;
        if (i == line.size())
            break;
        if (line[i] == '\t') {
            values.push_back(std::string());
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

std::string DayStore::journalText(std::string &last, const std::vector<std::string> *only) const
{
    std::vector<const Section *> chosen;
    if (only) {
        for (const std::string &name : *only) {
            const auto s = byName_.find(name);
            if (s != byName_.end())
                chosen.push_back(s->second);
        }
    } else {
        for (const auto &s : sections_)
            chosen.push_back(s.get());
    }
    // The text is made at about its size, a line at a time from the
    // entries: a whole day's journal is not copied on the way.
    size_t entries = 0, bytes = 0;
    for (const Section *s : chosen)
        for (const Section::Slot &slot : s->slots)
            if (slot.live) {
                ++entries;
                bytes += 32 + s->name.size() + slot.key.size();
                for (const std::string &l : slot.lines)
                    bytes += l.size() + 1;
            }
    std::string out = DayJournal::head();
    out.reserve(out.size() + 64 + bytes + bytes / 32);
    last = DayJournal::chainStart();
    out += DayJournal::line(entries == 0 ? '.' : '+', {"day", day_, std::to_string(pass_)}, last);
    std::vector<std::string> values;
    for (const Section *s : chosen)
        for (const Section::Slot &slot : s->slots) {
            if (!slot.live)
                continue;
            values.assign({"put", s->name, slot.key});
            values.insert(values.end(), slot.lines.begin(), slot.lines.end());
            out += DayJournal::line(--entries == 0 ? '.' : '+', values, last);
        }
    return out;
}

DayStore::KeptSections DayStore::replay(DayJournal::Read &read)
{
    // The sections as the passes leave them. The changes, which may be a
    // whole day's, are moved into them and given up as they go.
    std::map<std::string, Section> replayed;
    std::vector<std::string> order;
    for (std::vector<std::string> &c : read.changes) {
        if (!replayed.count(c[1]))
            order.push_back(c[1]);
        Section &s = replayed[c[1]];
        if (c[0] == "put")
            s.set(c[2], std::vector<std::string>(std::make_move_iterator(c.begin() + 3),
                                                 std::make_move_iterator(c.end())));
        else
            s.drop(c[2]);
        std::vector<std::string>().swap(c);
    }
    std::vector<std::vector<std::string>>().swap(read.changes);
    KeptSections sections;
    for (const std::string &name : order)
        sections.push_back({name, replayed[name].takeEntries()});
    return sections;
}

bool DayStore::read(const std::string &text, DayJournal::Read &read, KeptSections &sections,
                    std::string &error)
{
    if (!DayJournal::parse(text, read, error))
        return false;
    if (read.form == DayJournal::Form::Unchained)
        log("day store " + file_ +
            ": a journal of the former form (each line's checksum its own); kept as a chained "
            "journal from now on");
    else if (read.form == DayJournal::Form::Former)
        log("day store " + file_ + ": read in its former form; kept as a journal from now on");
    const std::string cut =
        read.cutLines > 0 ? " (" + std::to_string(read.cutLines) + " lines)" : std::string();
    if (read.passes == 0)
        log("day store " + file_ + ": cut short before its first pass ended" + cut +
            "; it is left out, nothing of it was told");
    else if (read.cutLines > 0)
        log("day store " + file_ + ": the last pass was cut short" + cut +
            "; it is left out, nothing of it was told");
    sections = replay(read);
    return true;
}

bool DayStore::setAside(const std::string &why)
{
    // Never over an earlier one: each holds numbers told once.
    std::string aside;
    for (int n = 1; aside.empty() || taken(aside); ++n) {
        if (n > 9999) {
            why_ = why + "; it cannot be set aside: " + file_ + ".unread-1 to -9999 are taken";
            return false;
        }
        aside = file_ + ".unread-" + std::to_string(n);
    }
    std::string failure;
    if (!setAsideDurably(file_, aside, failure)) {
        why_ = why + "; it cannot be set aside either: " + failure;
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

DayStore::Start DayStore::unopened(const std::string &why)
{
    // Not damage: nothing is known of what the file holds, so it is neither
    // set aside nor written over.
    return refuse(Start::Unopened, why);
}

DayStore::Start DayStore::refuse(Start start, const std::string &why)
{
    why_ = why;
    held_ = true;
    return start;
}

DayStore::Start DayStore::readMark(Mark &mark)
{
    std::string text, error;
    DayJournal::Read read;
    switch (readStoreFile(markFile_, text, error)) {
    case StoreRead::Missing:
        return Start::Fresh;
    case StoreRead::NotPlain:
        return refuse(Start::NotPlain, markFile_ + ": " + error);
    case StoreRead::Read:
        error.clear();
        if (DayJournal::parse(text, read, error) && read.passes > 0)
            break;
        if (error.empty())
            error = text.empty() ? "it is empty" : "it is cut short";
        [[fallthrough]];
    default:
        // Torn by a power cut, cut or emptied by another hand, or not to be
        // read at all: how far the day got is not known, and the day store
        // alone may lack numbers that were told.
        return refuse(Start::MarkRefused, markFile_ + " cannot be read (" + error + ")");
    }
    // Taken as it stands, either would give told numbers again: a mark
    // ahead of today's day, or one korzgw would count past its width from.
    if (read.day > day_)
        return refuse(Start::MarkRefused,
                      markFile_ + " is of " + read.day + ", a day after korzgw's " + day_ +
                          " (a clock set back, or a store from another machine)");
    if (read.day != day_)
        return Start::Fresh;
    if (read.firstPass >= DayJournal::kLastPass)
        return refuse(Start::MarkRefused, markFile_ + " names a pass korzgw cannot count past " +
                                              "(its passes go to " +
                                              std::to_string(DayJournal::kLastPass) + ")");
    mark.today = true;
    mark.pass = read.firstPass;
    mark.text = text;
    mark.sections = replay(read);
    return Start::Fresh;
}

void DayStore::closeMark()
{
    if (mark_ >= 0)
        ::close(mark_);
    mark_ = -1;
    markSize_ = 0;
}

bool DayStore::writeMark()
{
    // One pass: the day and its last pass on disk, then the marked sections'
    // entries.
    std::string chain;
    std::string text = journalText(chain, &marked_);
    // Written over in one write, never emptied first: what a shorter text
    // leaves of a longer one is blanked, a tail the reader leaves out (the
    // blanks of the first write of a run are cut off once it is whole).
    const bool first = mark_ < 0;
    bool written = !first;
    std::string failure;
    if (first) {
        bool notPlain = false;
        mark_ = openPlainFile(markFile_, O_WRONLY, failure, notPlain);
        if (mark_ < 0 && errno == ENOENT) {
            // A new mark is made whole before it is written over in place:
            // a kill while it is made leaves none, never an empty one, which
            // would stop the next start.
            if (!replaceFileDurably(markFile_, text, markFile_ + ".new", why_))
                return false;
            mark_ = openPlainFile(markFile_, O_WRONLY, failure, notPlain);
            if (mark_ >= 0) {
                markSize_ = text.size();
                return true;
            }
        }
        struct stat st;
        written = mark_ >= 0 && ::fstat(mark_, &st) == 0;
        markSize_ = written ? size_t(st.st_size) : 0;
    }
    const size_t size = text.size();
    if (size < markSize_)
        text.append(markSize_ - size, ' ');
    if (written) {
        written = overwriteInPlace(mark_, markFile_, text);
        if (written && first && size < markSize_)
            written = ::ftruncate(mark_, off_t(size)) == 0;
    }
    if (written) {
        markSize_ = first ? size : std::max(markSize_, size);
        return true;
    }
    // A torn mark keeps nothing from being told again: the pass is not told.
    why_ = "cannot write " + markFile_ + ": " + (failure.empty() ? systemText() : failure);
    closeMark();
    return false;
}

std::string DayStore::shortOf(const Mark &mark, const std::string &ends,
                              const KeptSections &kept) const
{
    // The last field of an entry's last line is its number.
    const auto number = [](const std::vector<std::string> &lines) {
        std::vector<std::string> f;
        return !lines.empty() && splitAll(lines.back(), f) ? f.back() : std::string();
    };
    std::vector<std::string> lacks;
    for (const auto &section : mark.sections)
        for (const auto &entry : section.second) {
            std::vector<std::string> here;
            for (const auto &k : kept)
                if (k.first == section.first)
                    for (const auto &e : k.second)
                        if (e.first == entry.first)
                            here = e.second;
            // A number never drawn is no loss.
            if (here == entry.second || (here.empty() && number(entry.second) == "0"))
                continue;
            std::string name = entry.first;
            std::replace(name.begin(), name.end(), '\t', ' ');
            lacks.push_back(name + " " + (here.empty() ? "none" : number(here)) +
                            " where korzgw had written " + number(entry.second));
        }
    std::string said;
    for (size_t i = 0; i < lacks.size() && i < 3; ++i)
        said += (i ? "; " : " (") + lacks[i];
    if (lacks.size() > 3)
        said += "; and " + std::to_string(lacks.size() - 3) + " more";
    if (!lacks.empty())
        said += ")";
    return ends + ", korzgw had written up to pass " + std::to_string(mark.pass) + " of " + day_ +
           said +
           ": what korzgw wrote after it is missing (a copy put back, or the file cut short, "
           "emptied or removed)";
}

DayStore::Start DayStore::open(const std::string &file, const std::string &day, Log log,
                               bool setAsideUnread)
{
    closeJournal();
    closeMark();
    file_ = file;
    markFile_ = markFile(file);
    day_ = day;
    log_ = std::move(log);
    why_.clear();
    held_ = false;
    opened_ = true;
    compactPending_ = journalTorn_ = compactFailing_ = false;
    pass_ = 0;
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
    const StoreRead got = readStoreFile(file_, text, error);
    switch (got) {
    case StoreRead::NotPlain:
        return refuse(Start::NotPlain, file_ + ": " + error);
    case StoreRead::Unopened:
        return unopened("it cannot be opened: " + error);
    case StoreRead::Unread:
        return unopened("it cannot be read: " + error);
    default:
        break;
    }
    const bool missing = got == StoreRead::Missing;
    Mark mark;
    const Start marked = readMark(mark);
    if (marked != Start::Fresh)
        return marked;
    bool readable = true;
    DayJournal::Read journal;
    KeptSections kept;
    if (!missing) {
        readable = read(text, journal, kept, error);
        if (readable && journal.day > day_) {
            readable = false;
            error = "it is of " + journal.day + ", a day after korzgw's " + day_;
        } else if (readable && journal.passes > 0 &&
                   journal.firstPass + (long long)journal.passes - 1 >= DayJournal::kLastPass) {
            // Going on would write a pass it cannot read back.
            readable = false;
            error = "it names a pass korzgw cannot count past (its passes go to " +
                    std::to_string(DayJournal::kLastPass) + ")";
        }
    }
    const bool today = readable && journal.passes > 0 && journal.day == day_;
    // The day's last pass the file holds.
    const long long last = today ? journal.firstPass + (long long)journal.passes - 1 : 0;
    // Each owner reads its sections (changing nothing yet): a file they
    // cannot take is damaged, however far it goes.
    std::vector<std::function<void()>> takes;
    std::vector<std::pair<std::string, Kept>> ownerless;
    if (today) {
        ReadLines readLines;
        for (const auto &k : kept) {
            const auto owner = byName_.find(k.first);
            if (owner == byName_.end() || !owner->second->read) {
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
            takes.push_back(std::move(take));
            readLines[k.first] = std::move(lines);
        }
        for (const Check &check : checks_)
            if (readable && !check(readLines, error))
                readable = false;
    }
    if (readable && mark.today && mark.pass > last) {
        const std::string ends = missing ? "it is gone"
                                 : today ? "it ends at pass " + std::to_string(last)
                                 : !journal.day.empty() && journal.day != day_
                                     ? "it holds the day " + journal.day
                                     : "it holds no whole pass";
        why_ = shortOf(mark, ends, today ? kept : KeptSections());
        held_ = true;
        if (!setAsideUnread)
            return Start::Short;
        held_ = false;
        this->log("day store " + file_ + ": " + why_ +
                  "; taken as it is, as asked: what korzgw wrote after it stays lost, its running "
                  "numbers go on after the highest korzgw had written");
        start = Start::SetAside;
    }
    if (readable && today) {
        for (auto &take : takes)
            if (take) {
                take();
                // What it read is the owner's now.
                take = nullptr;
            }
        for (auto &k : ownerless) {
            this->log("day store " + file_ + ": section [" + k.first +
                      "] has no owner here; it is kept as it was");
            Section &s = section(k.first);
            for (auto &entry : k.second)
                s.set(entry.first, std::move(entry.second));
        }
        if (start != Start::SetAside) {
            this->log("day store " + file_ + ": the day " + day_ + " goes on");
            start = Start::Resumed;
        }
    } else if (readable && start != Start::SetAside) {
        if (journal.day.empty() || journal.day == day_) {
            if (!missing)
                this->log("day store " + file_ + ": no pass of it ended; the day " + day_ +
                          " starts from the sample market");
        } else {
            this->log("day store " + file_ + ": a new day " + day_ + " after " + journal.day);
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
    } else if (journal.day == day_ && journal.cutAt < text.size()) {
        // What the whole lines of a pass cut short name may have been told
        // (a file cut by another hand than a stop's): given no more.
        salvage(text.substr(journal.cutAt));
    }
    // Nothing told before, by the file or the mark, is given again.
    if (mark.today) {
        if (start == Start::SetAside)
            salvage(mark.text);
        pass_ = std::max(last, mark.pass);
    } else {
        pass_ = last;
    }
    // What was read is the owners' state now: let go of it before the day
    // is written anew (the file's text, its sections).
    std::string().swap(text);
    KeptSections().swap(kept);
    // The journal starts again from the day as it stands.
    for (auto &s : sections_)
        rescan(*s);
    dirty_.clear();
    for (auto &s : sections_)
        s->dirtyKeys.clear();
    if (!compact() || !writeMark()) {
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
    if (pass_ >= DayJournal::kLastPass) {
        why_ = "cannot write " + file_ + ": its passes go to " +
               std::to_string(DayJournal::kLastPass) + " and no further";
        return false;
    }
    ++pass_;
    // A whole new journal holds every change.
    if (compactPending_ && !compact()) {
        // A journal whose end is not known takes no more lines.
        if (journalTorn_ || (journal_ < 0 && !reopenJournal())) {
            dirty_.clear();
            for (auto &s : sections_)
                s->dirtyKeys.clear();
            return false;
        }
        compactionFailed();
    }
    if (dirty_.empty())
        return writeMark();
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
    return writeMark();
}

bool DayStore::append(const std::string &text)
{
    if (journal_ < 0) {
        errno = EBADF;
        return false;
    }
    return appendDurably(journal_, file_, text);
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
    std::string failure;
    bool notPlain = false;
    journal_ = openPlainFile(file_, O_WRONLY | O_APPEND, failure, notPlain);
    if (journal_ >= 0)
        return true;
    why_ = "cannot write " + file_ + ": " + failure;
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
