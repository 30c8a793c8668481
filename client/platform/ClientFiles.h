#pragma once
// Every file the client reads from its own folders passes through here: its
// ini files, the record-layout profile, the user folder's files and the
// profile's marks, the archives, the downloads and a file the dealer imports.
// Each is opened without waiting (a FIFO or a device would hold the
// user-interface thread), taken only as a plain file (a link is followed to
// one, never to a device) and read up to a bound. A file refused so, or one
// that cannot be read, is named in the log (once, until it reads again or is
// gone) and
// its reader takes it as damaged, never as missing. ownFiles() lists what the
// client reads, with the bound of each.
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

namespace korz
{

namespace ClientFiles
{

// The file layer's words, Big5 as the message log's other lines, so that
// every caller says a refusal the same way: why a file was refused, and the
// sentence that names it ("無法讀取 PATH：why"). The system's own text
// (strerror, libarchive's) is kept as it comes.
enum class Why {
    SymbolicLink,
    Folder,
    NotPlainFile,
    OnlyAppended,
    OnlyReplaced,
    OwnWriter,
    NotOwnWriter,
    NotWritten,
};
std::string whyText(Why reason);
// More than Bound bytes, more than the client reads of it.
std::string tooLarge(size_t bound);
enum class Act { Read, Write, Create, Open, CreateFolder, ReadFolder, Pack, Finish };
// "無法讀取 PATH" and its like; with Reason, "：Reason" follows.
std::string cannot(Act act, const std::string &path, const std::string &reason = std::string());

// The most the client reads of any of its files; of a mark of the profile.
constexpr size_t kFileBound = size_t(64) << 20;
constexpr size_t kMarkBound = 4096;

// A file the client reads, by where it lies: "DATA/" is the data folder,
// "PROGRAM/" the program's folder, "CONFIG/" the per-user settings folder,
// USER the user folder's name, "*" any name.
struct OwnFile {
    const char *name;
    size_t bound;
};
const std::vector<OwnFile> &ownFiles();
// The bound of a path: a mark's when it ends like one, otherwise kFileBound.
size_t boundOf(const std::string &path);

enum class Read {
    Ok,
    Missing,
    // Refused by its kind (a FIFO, a device, a folder) or past its bound.
    Refused,
    // The system's error (no right to read it, an error while reading).
    Failed,
};

// One of the client's files, opened to read as above: read() gives its bytes
// up to the bound and refuses the rest.
class File
{
  public:
    // Read up to boundOf(path). followLinks false: a link is refused too
    // (the files a profile archive packs).
    explicit File(const std::string &path, bool followLinks = true);
    ~File();
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    Read status() const { return status_; }
    bool ok() const { return status_ == Read::Ok; }
    // Why it was refused or failed (whyText's or tooLarge's words, the
    // system's text).
    const std::string &why() const { return why_; }
    const std::string &path() const { return path_; }
    // The size and modification time (seconds) it had when opened.
    long long size() const { return size_; }
    long long modified() const { return modified_; }

    // Up to n bytes; 0 at its end, -1 when reading failed or went past the
    // bound (the file is then taken as failed or refused, and logged).
    ssize_t read(char *buffer, size_t n);
    // Everything up to the bound; false as read().
    bool readAll(std::string &bytes);

  private:
    void fail(Read how, const std::string &why);

    std::string path_;
    size_t bound_;
    int fd_ = -1;
    long long size_ = 0;
    long long modified_ = 0;
    size_t done_ = 0;
    Read status_ = Read::Failed;
    std::string why_;
};

// The whole file; bytes empty unless Ok.
Read readFile(const std::string &path, std::string &bytes);
// Whether a reader that opens the file itself (Qt's settings) may: Ok or
// Missing. The file is opened as File opens it and closed unread.
Read checkFile(const std::string &path);

} // namespace ClientFiles

} // namespace korz
