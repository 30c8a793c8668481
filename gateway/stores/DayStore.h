// korzgw's day in one file of its store folder, so that a restart on the same
// day goes on where it stopped: every owner of day state (the users' running
// numbers, the day's deals, the books, the open inquiries, and whatever joins
// later) keeps one section of it, named by the owner, as entries under a key,
// each entry lines of tab-separated fields.
//
// The file is a journal (DayJournal): a pass of korzgw writes only the
// entries it changed, one line each (the section, the key and the entry's
// lines, or that the entry is gone), with one write and one sync to the disk
// for the whole pass, before any answer of the pass leaves korzgw. A pass
// that a kill cut short is known and dropped whole (nothing of it was told),
// and a line changed, missing, repeated or out of order anywhere else makes
// the file unreadable. The journal is written anew (compacted: the entries
// as they stand, through a temporary file, a sync, a rename and a sync of
// the folder) at the start and when it has grown past kCompactAt and twice
// its size after the last compaction.
//
// A file of an earlier day is replaced by the new day, and so is one cut
// short before its first pass ended (nothing of it was told) unless it names
// a later day. One that cannot be read is never touched: open() refuses it,
// unless told to set it aside, and then the day starts afresh with its
// running numbers after the highest the file holds anywhere (each owner
// finds its own in the keys and lines of the sections that hold them). A
// section that no owner here knows is kept as it was. The forms the file had
// before are read and kept as the journal of now. A file korzgw cannot open
// or read whole (a system error) is no damaged one: it is refused, never set
// aside.
//
// How far the day got is kept in a second place too: the mark beside the
// file (day.store: day.mark), a one-pass journal of the day, the number of
// its last pass on disk and the entries of the sections that hold running
// numbers, written over after each pass's sync without a sync of its own
// (one that cannot be written whole fails the pass, as the file's write
// does). It may lag behind the file after a power cut, never run ahead of
// it. A file that ends before the mark's pass (a copy put back, a file cut
// at a pass or emptied, or gone) would give told numbers again: open()
// refuses it, unless told to set it aside, and then the day goes on from
// what the file holds with every running number after the highest of the
// file and the mark. A mark of an earlier day counts for nothing; one of a
// later day (a clock set back, a store from another machine), one whose
// pass korzgw cannot count past, or one it cannot read (torn by a power cut,
// cut or emptied: how far the day got is not known) is refused, set aside
// or not, until it is removed on purpose. A new mark is made whole through a
// temporary file, so no kill leaves an empty one.
// Whatever the mark, the numbers the whole lines of a last pass a stop cut
// short name are given no more. The file and the mark are plain files, read
// and written never through a link nor with a second name: a link, a hard
// link or anything else by their names (a FIFO would hold the start) is
// refused, set aside or not.
#ifndef KORZGW_DAYSTORE_H
#define KORZGW_DAYSTORE_H

#include "stores/DayJournal.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korzgw
{

class DayStore
{
  public:
    // The journal is compacted once it passes this size (and twice its size
    // after the last compaction).
    static const size_t kCompactAt = 4 * 1024 * 1024;

    using Log = std::function<void(const std::string &)>;
    // One entry of a section: its key and its lines (fields joined by fields()).
    struct Entry {
        std::string key;
        std::vector<std::string> lines;
    };
    // The section's state now, entry by entry in their order.
    using Save = std::function<void(std::vector<Entry> &entries)>;
    // Reads a section's kept lines (its entries' lines, in their order)
    // without changing anything; on success sets take to what makes them the
    // owner's state (run only when every section could be read), else gives
    // the reason.
    using Read = std::function<bool(const std::vector<std::string> &lines,
                                    std::function<void()> &take, std::string &error)>;
    // The lines of every section an owner read, by section.
    using ReadLines = std::map<std::string, std::vector<std::string>>;
    // Run after every section was read and before any is taken back: what
    // the sections read must agree on between them; false with the reason.
    using Check = std::function<bool(const ReadLines &read, std::string &error)>;

    // What an owner finds of its running numbers in the keys and lines of a
    // section anywhere in a file that is set aside unread (every change that
    // splits into fields, whether or not the file holds it still; the key of
    // an entry gone too): the day goes on after the highest.
    using Salvage = std::function<void(const std::vector<std::string> &keys,
                                       const std::vector<std::string> &lines)>;

    enum class Start {
        Fresh,    // nothing kept, an earlier day's, or no whole pass: the day
                  // starts afresh
        Resumed,  // the day's state was taken back
        SetAside, // as asked: a file that could not be read is kept aside
                  // and the day starts afresh, one that ended short is taken
                  // as it is; every running number goes on after the
                  // highest of the file and the mark
        Refused,  // the file could not be read and stays as it was; nothing
                  // is kept (why() says why)
        Short,    // the file ends before what the mark says was written (or
                  // is gone); it stays as it was, nothing is kept (why()
                  // says what is missing)
        Unopened, // the file could not be opened or read whole (why() names
                  // the system's error); it stays as it was, asked to be set
                  // aside or not, and nothing is kept
        // The file or the mark is a symbolic link or no plain file (why()
        // names it, set aside or not); nothing is kept.
        NotPlain,
        // The mark is of a later day, past korzgw's count of passes or
        // cannot be read (why() names it and says which, set aside or not);
        // nothing is kept.
        MarkRefused,
        Unwritten // the day could not be written (why() says why)
    };

    DayStore();
    ~DayStore();
    DayStore(const DayStore &) = delete;
    DayStore &operator=(const DayStore &) = delete;

    // An owner's section; a later one of the same name replaces it. The
    // owner outlives every later flush().
    void addSection(const std::string &name, Save save, Read read);
    void addCheck(Check check) { checks_.push_back(std::move(check)); }
    // An owner takes its numbers from the section in a file set aside
    // unread (a section may have several: a deal holds tickets of the books
    // and of the inquiries).
    void addSalvage(const std::string &name, Salvage salvage);
    // The section holds running numbers: the mark keeps its entries too.
    void markSection(const std::string &name);
    // The mark beside a day store file.
    static std::string markFile(const std::string &file);

    // Keeps the day (yyyymmdd) in file from now on, after taking back what
    // the file holds of that day. A file it cannot read is set aside (kept as
    // FILE.unread-N), and one that ends short taken as it is, only when
    // setAsideUnread says so; else it is refused.
    // Every message goes to log.
    Start open(const std::string &file, const std::string &day, Log log = {},
               bool setAsideUnread = false);
    // Why the file was refused or set aside, or could not be written.
    const std::string &why() const { return why_; }

    // The section's entry under key is now these lines; written at the next
    // flush() when they differ from what the file holds.
    void put(const std::string &section, const std::string &key, std::vector<std::string> lines);
    // The section's entry under key is gone.
    void erase(const std::string &section, const std::string &key);
    // The section is saved whole at the next flush(), which writes only the
    // entries that differ (for small sections whose owner does not name the
    // entries it changed).
    void changed(const std::string &section);

    // Writes what changed since the last write, with one write and a sync,
    // then the mark; nothing when nothing changed. False when the changes or
    // the mark are not on disk (why() says what failed, with the file and
    // the system's reason): none of the pass may be told. What changed is
    // written again, as a whole new journal, at the next flush(). A
    // compaction that fails after the pass is on disk is logged once and
    // tried again at the next pass.
    bool flush();
    // Changes wait for flush().
    bool pending() const { return !dirty_.empty() || !rescans_.empty(); }
    // No more writes from now on (korzgw stops: the sessions that end then
    // take nothing away from the day).
    void hold() { held_ = true; }
    // Another compaction size (tests).
    void setCompactAt(size_t bytes) { compactAt_ = bytes; }

    const std::string &file() const { return file_; }
    // The journal as a compaction writes it now (tests).
    std::string text() const
    {
        std::string last;
        return journalText(last);
    }

    // One line of fields; a tab, a line break or "%" in a field is escaped,
    // so Big5 text passes unchanged.
    static std::string fields(const std::vector<std::string> &values);
    // The fields of a line; false unless it has exactly count of them.
    static bool split(const std::string &line, size_t count, std::vector<std::string> &values);
    // The fields of a line, however many; false for a bad escape.
    static bool splitAll(const std::string &line, std::vector<std::string> &values);

  private:
    struct Section;
    // A section's entries as read from a file (key, lines), in their order.
    using Kept = std::vector<std::pair<std::string, std::vector<std::string>>>;
    using KeptSections = std::vector<std::pair<std::string, Kept>>;

    Section &section(const std::string &name);
    void markDirty(Section &s, const std::string &key);
    void rescan(Section &s);
    // The sections the file's text holds of its day, and what the journal
    // says of its passes and its day (without a whole pass, the one the cut
    // first pass names, or empty); false with the reason.
    bool read(const std::string &text, DayJournal::Read &journal, KeptSections &sections,
              std::string &error);
    // The mark of the day, when there is one that can be read.
    struct Mark {
        bool today = false;
        long long pass = 0;
        std::string text;
        KeptSections sections;
    };
    // Fresh, or the refusal (why_ says why) of a mark that may not be taken.
    Start readMark(Mark &mark);
    // The sections the changes leave (read's changes are used up).
    static KeptSections replay(DayJournal::Read &read);
    bool writeMark();
    void closeMark();
    // What a file that ends so (how it ends, what it holds) lacks of the mark.
    std::string shortOf(const Mark &mark, const std::string &ends, const KeptSections &kept) const;
    // The journal of the day as it stands, and the checksum of its last line.
    // With only: of those sections alone, in that order (the mark).
    std::string journalText(std::string &last,
                            const std::vector<std::string> *only = nullptr) const;
    bool append(const std::string &text);
    bool compact();
    bool reopenJournal();
    void compactionFailed();
    bool setAside(const std::string &why);
    void salvage(const std::string &text);
    Start unopened(const std::string &why);
    Start refuse(Start start, const std::string &why);
    void closeJournal();
    void log(const std::string &line) const
    {
        if (log_)
            log_(line);
    }

    std::vector<std::unique_ptr<Section>> sections_;
    std::map<std::string, Section *> byName_;
    std::vector<Check> checks_;
    std::map<std::string, std::vector<Salvage>> salvages_;
    // The entries changed since the last write, in the order of their change.
    std::vector<std::pair<Section *, std::string>> dirty_;
    std::set<Section *> rescans_;
    std::string file_;
    std::string day_;
    Log log_;
    std::string why_;
    int journal_ = -1;
    // The checksum of the journal's last line, which the next line's covers.
    std::string chain_;
    size_t size_ = 0;
    size_t compactedSize_ = 0;
    size_t compactAt_ = kCompactAt;
    // A whole new journal is due at the next pass: a compaction failed (the
    // journal on disk is whole and takes the passes until one succeeds), or
    // a write did (what its end holds is not known).
    bool compactPending_ = false;
    bool journalTorn_ = false;
    bool held_ = false;
    bool opened_ = false;
    // A failed compaction was logged; said once until one succeeds.
    bool compactFailing_ = false;
    // The last pass of the day on disk, counted through the day's passes
    // (the journal's day line names the one it was begun anew at).
    long long pass_ = 0;
    std::vector<std::string> marked_;
    std::string markFile_;
    int mark_ = -1;
    // The mark's size on disk: a shorter one is padded to it.
    size_t markSize_ = 0;
};

} // namespace korzgw

#endif
