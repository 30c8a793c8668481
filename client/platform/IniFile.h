#pragma once
// Ini files as the Windows profile functions keep them: "[Section]" lines,
// "Key=Value" lines, ";" comments. Section and key names match without regard
// to ASCII letter case or blanks around them and may hold blanks inside
// ("Time Out"); names and values are Big5 bytes, passed through untouched.
// Nothing is cached (but a Draft's file, below): every read reads the file,
// every write reaches the file before the call returns, and lines the write
// does not touch keep their bytes and line ends (CR LF stays CR LF). A file
// named in another letter case than it exists under is found.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korz
{

class IniFile
{
  public:
    explicit IniFile(std::string path);

    const std::string &path() const { return path_; }

    // The file exists (under any letter case).
    bool exists() const;
    // The file exists but cannot be read (no permission, a folder...).
    bool isUnreadable() const;

    // The value of Key in Section, blanks around it removed and one pair of
    // enclosing quotes taken off, as the profile functions do; nullopt when
    // the key, the section or the file is missing. The first of repeated
    // sections or keys counts.
    std::optional<std::string> value(const std::string &section, const std::string &key) const;
    std::string readString(const std::string &section, const std::string &key,
                           const std::string &defaultValue) const;

    bool hasSection(const std::string &section) const;
    // Section names in file order, each once (in its first spelling).
    std::vector<std::string> sectionNames() const;
    // The keys of a section in file order, each once.
    std::vector<std::string> keys(const std::string &section) const;
    // The keys of a section with their values, in file order, each key once.
    std::vector<std::pair<std::string, std::string>>
    sectionValues(const std::string &section) const;

    // Sets Key=Value: an existing key keeps its line (and spelling) with the
    // new value; a new key goes after the last entry of its section; a new
    // section is appended. A missing file is created (its folder must exist).
    // Refuses (false) names or values that would break the file's lines, and
    // reports any failure to write as false; the old file is then unchanged.
    bool writeString(const std::string &section, const std::string &key, const std::string &value);
    // Removes the key from its section. Nothing to remove is success.
    bool deleteKey(const std::string &section, const std::string &key);
    // Removes the section with all its lines.
    bool eraseSection(const std::string &section);

    // Told the path of every file a write changed, once it reached the file
    // (the user folder's mark is made there); returns the one it replaces.
    using WriteObserver = std::function<void(const std::string &path)>;
    static WriteObserver setWriteObserver(WriteObserver observer);

    // A file that must never be seen in part (a window group, written key by
    // key by several windows): while a Draft of a path lives, every IniFile
    // of that same path reads and writes it in memory, from empty; commit()
    // then replaces the file whole at once, so that a write that fails
    // leaves whatever stood at its name as it was. A draft dropped without
    // commit writes nothing. One draft of a path at a time.
    class Draft
    {
      public:
        explicit Draft(std::string path);
        ~Draft();
        Draft(const Draft &) = delete;
        Draft &operator=(const Draft &) = delete;
        // False with Error set (the file layer's words, naming the file)
        // when the file cannot be written; the draft ends either way.
        bool commit(std::string *error = nullptr);

      private:
        std::string path_;
    };

  private:
    std::string path_;
};

} // namespace korz
