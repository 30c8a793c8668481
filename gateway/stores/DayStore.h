// korzgw's day in one file of its store folder, so that a restart on the same
// day goes on where it stopped: every owner of day state (the users' running
// numbers, the day's deals, the open inquiries, and whatever joins later)
// keeps one section of it, named by the owner, as lines of tab-separated
// fields. The file is written whole through a temporary file and a rename,
// and closes with a checksum, so a torn or garbled file is known as such.
// A file of an earlier day is replaced by the new day; one that cannot be
// read is never overwritten: it is set aside and the day starts afresh.
#ifndef KORZGW_DAYSTORE_H
#define KORZGW_DAYSTORE_H

#include <functional>
#include <string>
#include <vector>

namespace korzgw
{

class DayStore
{
  public:
    using Log = std::function<void(const std::string &)>;
    // The section's state now, one line each (fields joined by fields()).
    using Save = std::function<void(std::vector<std::string> &lines)>;
    // Reads a section's kept lines without changing anything; on success
    // sets take to what makes them the owner's state (run only when every
    // section could be read), else gives the reason.
    using Read = std::function<bool(const std::vector<std::string> &lines,
                                    std::function<void()> &take, std::string &error)>;

    enum class Start {
        Fresh,   // nothing kept, or an earlier day's: the day starts afresh
        Resumed, // the day's state was taken back
        SetAside // the file could not be read; kept aside, the day starts afresh
    };

    // An owner's section; a later one of the same name replaces it. The
    // owner outlives every later save().
    void addSection(const std::string &name, Save save, Read read);

    // Keeps the day (yyyymmdd) in file from now on, after taking back what
    // the file holds of that day. Every message goes to log.
    Start open(const std::string &file, const std::string &day, Log log = {});

    // Something of the day changed: the next flush() writes it.
    void changed() { dirty_ = true; }
    // Writes the file when something changed since the last write; false
    // when it could not be written (logged).
    bool flush();
    // No more writes from now on (korzgw stops: the sessions that end then
    // take nothing away from the day).
    void hold() { held_ = true; }

    const std::string &file() const { return file_; }
    // The whole text a save writes now (tests).
    std::string text() const;

    // One line of fields; a tab, a line break or "%" in a field is escaped,
    // so Big5 text passes unchanged.
    static std::string fields(const std::vector<std::string> &values);
    // The fields of a line; false unless it has exactly count of them.
    static bool split(const std::string &line, size_t count, std::vector<std::string> &values);

  private:
    struct Section {
        std::string name;
        Save save;
        Read read;
    };
    bool write();
    // The text's sections by name, or false with the reason.
    bool parse(const std::string &text, std::string &day,
               std::vector<std::pair<std::string, std::vector<std::string>>> &sections,
               std::string &error) const;
    std::string setAside(const std::string &why);
    void log(const std::string &line) const
    {
        if (log_)
            log_(line);
    }

    std::vector<Section> sections_;
    std::string file_;
    std::string day_;
    Log log_;
    bool dirty_ = false;
    bool held_ = false;
    bool failing_ = false;
};

} // namespace korzgw

#endif
