/*
 * Reads and edits ini files line by line. parse splits the bytes into lines that keep their own
 * line ends, classify marks each line as a section header, an entry or other, and findSection
 * bounds a section by its header and the next header. Every call loads the document afresh through
 * load, which takes an open draft of the same path over the file. Edits change the line vector in
 * memory; save then hands it back to the draft, or writes it whole through writeOut, which then
 * tells the write observer. The drafts map is shared by all IniFile and Draft objects under one
 * mutex.
 */
#include "platform/IniFile.h"

#include "platform/Big5Text.h"
#include "platform/ClientFileWrites.h"
#include "platform/ClientFiles.h"
#include "platform/FileLookup.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace korz
{
namespace
{

// Keeping each line's own end lets a write reproduce untouched lines byte for byte, mixed ends
// included.
struct Line {
    std::string text; // without its line end
    std::string eol;  // "\r\n", "\n" or empty for a last line without one
};

struct Document {
    std::vector<Line> lines;
    // Taken from the first line end parse meets; a file with no line end, or an empty one, keeps
    // CR LF.
    std::string eol = "\r\n"; // for the lines a write adds
};

// Missing is kept apart from Error so deleting from a missing file can succeed while an unreadable
// one fails.
enum class Load { Ok, Missing, Error };

enum class Kind { Other, Section, Entry };

struct Parsed {
    Kind kind = Kind::Other;
    std::string name;
    std::string value;
};

bool isBlank(unsigned char c)
{
    // LF is absent because parse already split at it; a stray CR inside a line counts as a blank.
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

std::string trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && isBlank(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && isBlank(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

Parsed classify(const std::string &text)
{
    Parsed p;
    std::string t = trim(text);
    // Blank lines and ';' comments are Other, so they never end a section or count as an entry.
    if (t.empty() || t[0] == ';')
        return p;
    // A '[' line without a ']' is Other, never an entry, even with an '=' in it; the last ']'
    // closes, so "[a]b]" names "a]b".
    if (t[0] == '[') {
        size_t close = big5FindLastOf(t, "]");
        if (close != std::string::npos) {
            p.kind = Kind::Section;
            p.name = trim(t.substr(1, close - 1));
        }
        return p;
    }
    // "=" is never the second byte of a Big5 character.
    size_t eq = t.find('=');
    // The first '=' splits, so "a=b=c" gives name "a" and value "b=c"; an empty name makes the
    // line Other.
    if (eq == std::string::npos)
        return p;
    p.name = trim(t.substr(0, eq));
    if (p.name.empty())
        return p;
    p.kind = Kind::Entry;
    // "'x'" becomes x; a lone quote stays (size must exceed 1), and a value opening with '"' and
    // closing with a single quote keeps both.
    p.value = trim(t.substr(eq + 1));
    // The profile functions drop one pair of enclosing quotes.
    if (p.value.size() > 1 && (p.value.front() == '"' || p.value.front() == '\'') &&
        p.value.back() == p.value.front())
        p.value = p.value.substr(1, p.value.size() - 2);
    return p;
}

Load readFile(const std::string &path, std::string &data)
{
    // Every file-layer result other than Ok or Missing counts as Error.
    switch (ClientFiles::readFile(path, data)) {
    case ClientFiles::Read::Ok:
        return Load::Ok;
    case ClientFiles::Read::Missing:
        return Load::Missing;
    default:
        return Load::Error;
    }
}

Document parse(const std::string &data)
{
    Document doc;
    size_t pos = 0;
    bool eolSeen = false;
    while (pos < data.size()) {
        // Splits at each LF with a CR before it moved into eol: "a\r\nb" gives "a" with "\r\n" and
        // "b" with no end; empty data gives no lines.
        size_t nl = data.find('\n', pos);
        Line line;
        if (nl == std::string::npos) {
            line.text = data.substr(pos);
            pos = data.size();
        } else {
            size_t end = nl;
            // The end > pos test keeps an LF at the very start from reading before the data.
            if (end > pos && data[end - 1] == '\r')
                --end;
            line.text = data.substr(pos, end - pos);
            line.eol = data.substr(end, nl + 1 - end);
            pos = nl + 1;
            if (!eolSeen) {
                doc.eol = line.eol;
                eolSeen = true;
            }
        }
        doc.lines.push_back(std::move(line));
    }
    return doc;
}

// The open drafts by the path they were opened with.
struct Drafts {
    std::mutex lock;
    std::map<std::string, Document> docs;
};

Drafts &drafts()
{
    // Built on first use and shared by every IniFile and Draft.
    static Drafts d;
    return d;
}

// Copies under the lock, so the caller edits its own copy and intoDraft later replaces the whole
// document.
bool fromDraft(const std::string &path, Document &doc)
{
    Drafts &d = drafts();
    const std::lock_guard<std::mutex> hold(d.lock);
    const auto it = d.docs.find(path);
    if (it == d.docs.end())
        return false;
    doc = it->second;
    return true;
}

// False when no draft of the path is open, which sends save on to the file.
bool intoDraft(const std::string &path, const Document &doc)
{
    Drafts &d = drafts();
    const std::lock_guard<std::mutex> hold(d.lock);
    const auto it = d.docs.find(path);
    if (it == d.docs.end())
        return false;
    it->second = doc;
    return true;
}

Load load(const std::string &path, Document &doc)
{
    // A draft wins over the file, and a new draft reads as present but empty.
    if (fromDraft(path, doc))
        return Load::Ok;
    // An empty result, under any letter case, means the file is missing.
    std::string found = findExistingPath(path);
    if (found.empty())
        return Load::Missing;
    std::string data;
    Load r = readFile(found, data);
    if (r == Load::Ok)
        doc = parse(data);
    return r;
}

IniFile::WriteObserver &writeObserver()
{
    // setWriteObserver swaps it and writeOut calls it; an empty one means no one is told.
    static IniFile::WriteObserver observer;
    return observer;
}

bool saveFile(const std::string &target, const Document &doc, std::string *error);

// Replaces the file's content and tells the observer.
bool writeOut(const std::string &path, const Document &doc, std::string *error = nullptr)
{
    // The observer is told the resolved target, and only after the save succeeded.
    const std::string target = pathForWriting(path);
    if (!saveFile(target, doc, error))
        return false;
    if (writeObserver())
        writeObserver()(target);
    return true;
}

bool save(const std::string &path, const Document &doc)
{
    // With a draft open the file is not touched until commit.
    return intoDraft(path, doc) || writeOut(path, doc);
}

// Replaces the content of the file at Target (as pathForWriting resolved
// it) whole, through the one place of the client's writes: a failed write
// leaves the old content, and a link standing there is replaced, never
// written through.
bool saveFile(const std::string &target, const Document &doc, std::string *error)
{
    std::string data;
    // Joining each line with its own end returns unchanged lines as they were read.
    for (const Line &l : doc.lines)
        data += l.text + l.eol;
    return ClientFiles::writeAtomically(ClientFiles::Written::IniFile, target, data, error);
}

struct SectionRange {
    bool found = false;
    size_t header = 0; // the "[...]" line
    size_t end = 0;    // the next section's line, or the line count
};

// The line count when no later header exists, so the last section runs to the end.
size_t nextSection(const Document &doc, size_t from)
{
    for (size_t i = from; i < doc.lines.size(); ++i)
        if (classify(doc.lines[i].text).kind == Kind::Section)
            return i;
    return doc.lines.size();
}

// Names are compared trimmed on both sides, as the profile functions do.
SectionRange findSection(const Document &doc, const std::string &section)
{
    // Only the first matching header counts for reads and writes; eraseSection reruns this until
    // none is left.
    SectionRange r;
    const std::string name = trim(section);
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        Parsed p = classify(doc.lines[i].text);
        if (p.kind == Kind::Section && big5EqualsNoCase(p.name, name)) {
            r.found = true;
            r.header = i;
            r.end = nextSection(doc, i + 1);
            return r;
        }
    }
    return r;
}

bool isEntry(const Parsed &p, const std::string &trimmedKey)
{
    return p.kind == Kind::Entry && big5EqualsNoCase(p.name, trimmedKey);
}

bool hasLineBreak(const std::string &s)
{
    // The explicit length keeps the NUL in the set, which a plain literal would drop.
    return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// For trimmed names.
bool validSection(const std::string &section)
{
    return !section.empty() && !hasLineBreak(section);
}

bool validKey(const std::string &key)
{
    // A key opening with '[' or ';' would read back as a header or comment, and an '=' inside
    // would move the split.
    return !key.empty() && !hasLineBreak(key) && key.find('=') == std::string::npos &&
           key[0] != '[' && key[0] != ';';
}

} // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

IniFile::WriteObserver IniFile::setWriteObserver(WriteObserver observer)
{
    // Returns the previous observer so a caller can restore it.
    return std::exchange(writeObserver(), std::move(observer));
}

bool IniFile::exists() const
{
    Document draft;
    // An open draft counts as existing before anything is written to it.
    return fromDraft(path_, draft) || !findExistingPath(path_).empty();
}

bool IniFile::isUnreadable() const
{
    Document doc;
    // Only a load error counts; a missing file is not unreadable.
    return load(path_, doc) == Load::Error;
}

std::optional<std::string> IniFile::value(const std::string &section, const std::string &key) const
{
    Document doc;
    if (load(path_, doc) != Load::Ok)
        return std::nullopt;
    SectionRange s = findSection(doc, section);
    if (!s.found)
        return std::nullopt;
    const std::string name = trim(key);
    // Scans only up to the next header; the first matching entry wins.
    for (size_t i = s.header + 1; i < s.end; ++i) {
        Parsed p = classify(doc.lines[i].text);
        if (isEntry(p, name))
            return p.value;
    }
    return std::nullopt;
}

std::string IniFile::readString(const std::string &section, const std::string &key,
                                const std::string &defaultValue) const
{
    std::optional<std::string> v = value(section, key);
    return v ? *v : defaultValue;
}

bool IniFile::hasSection(const std::string &section) const
{
    Document doc;
    return load(path_, doc) == Load::Ok && findSection(doc, section).found;
}

std::vector<std::string> IniFile::sectionNames() const
{
    std::vector<std::string> names;
    Document doc;
    if (load(path_, doc) != Load::Ok)
        return names;
    for (const Line &l : doc.lines) {
        Parsed p = classify(l.text);
        if (p.kind != Kind::Section)
            continue;
        bool seen = false;
        // The case-insensitive check makes "[A]" and "[a]" one name, spelled as first met.
        for (const std::string &n : names)
            seen = seen || big5EqualsNoCase(n, p.name);
        if (!seen)
            names.push_back(p.name);
    }
    return names;
}

std::vector<std::string> IniFile::keys(const std::string &section) const
{
    std::vector<std::string> out;
    // Built on sectionValues so keys follow the same first-wins deduplication.
    for (auto &kv : sectionValues(section))
        out.push_back(kv.first);
    return out;
}

std::vector<std::pair<std::string, std::string>>
IniFile::sectionValues(const std::string &section) const
{
    std::vector<std::pair<std::string, std::string>> out;
    Document doc;
    if (load(path_, doc) != Load::Ok)
        return out;
    SectionRange s = findSection(doc, section);
    if (!s.found)
        return out;
    for (size_t i = s.header + 1; i < s.end; ++i) {
        Parsed p = classify(doc.lines[i].text);
        if (p.kind != Kind::Entry)
            continue;
        bool seen = false;
        for (auto &kv : out)
            seen = seen || big5EqualsNoCase(kv.first, p.name);
        if (!seen)
            out.emplace_back(p.name, p.value);
    }
    return out;
}

bool IniFile::writeString(const std::string &sectionName, const std::string &keyName,
                          const std::string &value)
{
    // Trimmed before checks and writing, so " Key " is stored as "Key" on a new line.
    const std::string section = trim(sectionName), key = trim(keyName);
    if (!validSection(section) || !validKey(key) || hasLineBreak(value))
        return false;
    Document doc;
    // A missing file loads as an empty document and is created; only a load error stops the write.
    if (load(path_, doc) == Load::Error)
        return false;
    SectionRange s = findSection(doc, section);
    if (s.found) {
        size_t insertAt = s.header + 1;
        // insertAt follows the section's last non-blank line, comments included, so a new key
        // lands before the blank lines ahead of the next header.
        for (size_t i = s.header + 1; i < s.end; ++i) {
            std::string &text = doc.lines[i].text;
            Parsed p = classify(text);
            // The raw line's first '=' is the one classify split at, since trimming removes only
            // blanks; the value follows it with no blank added.
            if (isEntry(p, key)) {
                // Keep the line's indentation and key spelling, replace the value.
                text = text.substr(0, text.find('=') + 1) + value;
                return save(path_, doc);
            }
            if (!trim(text).empty())
                insertAt = i + 1;
        }
        // A last line without an end gets one first, otherwise the new line would join it.
        if (insertAt > 0 && doc.lines[insertAt - 1].eol.empty())
            doc.lines[insertAt - 1].eol = doc.eol;
        doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                         Line{key + "=" + value, doc.eol});
        return save(path_, doc);
    }
    if (!doc.lines.empty() && doc.lines.back().eol.empty())
        doc.lines.back().eol = doc.eol;
    // A missing file becomes "[S]" and "K=V", each ending in CR LF.
    doc.lines.push_back(Line{"[" + section + "]", doc.eol});
    doc.lines.push_back(Line{key + "=" + value, doc.eol});
    return save(path_, doc);
}

bool IniFile::deleteKey(const std::string &section, const std::string &key)
{
    Document doc;
    Load r = load(path_, doc);
    // A missing file has nothing to remove; an unreadable one fails.
    if (r != Load::Ok)
        return r == Load::Missing;
    SectionRange s = findSection(doc, section);
    if (!s.found)
        return true;
    bool changed = false;
    const std::string name = trim(key);
    // Walking backward keeps indexes still to visit from shifting; every repeat of the key in the
    // first matching section goes.
    for (size_t i = s.end; i-- > s.header + 1;) {
        if (isEntry(classify(doc.lines[i].text), name)) {
            doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
        }
    }
    // An unchanged document is not written back.
    return !changed || save(path_, doc);
}

bool IniFile::eraseSection(const std::string &section)
{
    Document doc;
    Load r = load(path_, doc);
    if (r != Load::Ok)
        return r == Load::Missing;
    bool changed = false;
    // Rerun after each erase because the lines shifted; each pass removes the first remaining
    // section of that name.
    for (SectionRange s = findSection(doc, section); s.found; s = findSection(doc, section)) {
        doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(s.header),
                        doc.lines.begin() + static_cast<std::ptrdiff_t>(s.end));
        changed = true;
    }
    return !changed || save(path_, doc);
}

IniFile::Draft::Draft(std::string path) : path_(std::move(path))
{
    Drafts &d = drafts();
    const std::lock_guard<std::mutex> hold(d.lock);
    // Replaces any draft already open at this path, so later loads start from nothing.
    d.docs[path_] = Document();
}

IniFile::Draft::~Draft()
{
    Drafts &d = drafts();
    const std::lock_guard<std::mutex> hold(d.lock);
    // No write happens; after a commit the entry is already gone and this erases nothing.
    d.docs.erase(path_);
}

bool IniFile::Draft::commit(std::string *error)
{
    Document doc;
    {
        Drafts &d = drafts();
        const std::lock_guard<std::mutex> hold(d.lock);
        const auto it = d.docs.find(path_);
        // Gone after an earlier commit or when another draft of this path already ended it.
        if (it == d.docs.end()) {
            if (error)
                *error = ClientFiles::cannot(ClientFiles::Act::Write, path_);
            return false;
        }
        // Taken and erased under the lock, then written after the lock is released, so the draft
        // ends whether or not the write succeeds.
        doc = std::move(it->second);
        d.docs.erase(it);
    }
    return writeOut(path_, doc, error);
}

} // namespace korz
