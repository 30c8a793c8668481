#pragma once
// The write side of the client's own files. A file is replaced whole through
// a fresh file beside it and a rename, so that whatever stood by its name (a
// link, a FIFO, a device) is replaced by name, never written through, and a
// write that fails half-way leaves the old file as it was. A file appended to
// (the logs) is opened without waiting and without following a link, and
// taken only as a plain file, or created. Every write names what it writes:
// ownWrites() lists them all with how each is written.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace korz
{

namespace ClientFiles
{

// What the client writes. A new kind of write is added here, with its row in
// ownWrites(), and goes through the functions below.
enum class Written {
    IniFile,         // every ini file the ini writer changes
    ProgramIniCopy,  // the program's ini file copied from an earlier installation
    ProgramIni,      // the program's ini file, made empty where there is none
    ProfileSource,   // the trading library's profile copied into the data folder
    SessionIni,      // the FIX session's settings, made where no plain file stands
    SystemLog,       // the message log's day file
    DailyTrades,     // the day's trades as they come
    SavedLog,        // the message log saved by the dealer
    CsvExport,       // a list exported by the dealer
    QuotaUpload,     // the quotas declared
    QuotaExport,     // the quotas exported by the dealer
    SuspendedUpload, // the suspended list declared
    Download,        // every file downloaded from korzgw
    Bulletin,        // the announcements made empty when the login cannot fetch them
    BrokerList,      // the broker list of the login table
    ArchiveMember,   // a file an archive unpacks
    Archive,         // an archive packed
    Printout,        // a print to a PDF file
    Registry,        // the per-user registry file, written by Qt's settings
    InstanceLock,    // the lock of the one running instance, made by Qt's lock file
    FolderLock,      // the lock of the data folder, made by FolderLock
    ProfileMark,     // the profile's marks beside the upload: changed, and agreed with korzgw
    ProfileCopy,     // a file of the user folder copied aside whole (restore, set-aside copies)
    ProfileDefault,  // the default profile's files copied for a dealer (Group.ini, the archive)
    ProfilePerson,   // the number of the person who works in a user folder, beside its marks
};

enum class How {
    Replaced, // whole, through writeAtomically
    Appended, // through appendFile or AppendFile
    Locked,   // made and held by its lock (Qt's lock file, FolderLock), after clearForItsWriter
};

// A write of the client, by where it lies ("DATA/" the data folder,
// "PROGRAM/" the program's folder, "CONFIG/" the per-user settings folder,
// USER the user folder's name, "*" any name, "EXPORTS/" wherever the dealer
// saves). A kind that writes in several places has a row for each, all of one
// way.
struct OwnWrite {
    Written what;
    const char *kind; // the kind's name, as its fault point names it
    const char *name;
    How how;
};
const std::vector<OwnWrite> &ownWrites();
How howOf(Written what);
const char *kindOf(Written what);

// Every write has a fault point (libfiu), named "client/write/" + its kind's
// name + the file's path (for example "client/write/ProfileMark/home/x/
// UpLoad/dealer1.synced"): a test enables one, or every write of a kind with
// "client/write/ProfileMark/*", in this process (fiu_enable from
// fiu-control.h) and the write fails as the disk would, with the failnum it
// gave as errno (ENOSPC, EIO), and what stood at the name as it was.
std::string faultPoint(Written What, const std::string &Path);
// Tests: told every write's kind and path at its fault point, from whatever
// thread writes; the previous one.
using WriteSeen = void (*)(Written What, const std::string &Path);
WriteSeen setWriteSeen(WriteSeen Seen);

// Writes all n bytes to fd, through short writes and interrupts.
bool writeAll(int fd, const void *data, size_t n);

// Fill writes the content into the fresh file's descriptor (false with the
// error set when it cannot); the file then takes Dest's name, with the mode
// of a plain file it replaces. False with Error set (ClientFiles::cannot's
// "無法建立/無法寫入 <Dest>：...") and Dest as it was; false too when What is appended to.
bool writeAtomically(Written What, const std::string &Dest,
                     const std::function<bool(int fd, std::string *error)> &Fill,
                     std::string *Error = nullptr);
// The same with Bytes as the content.
bool writeAtomically(Written What, const std::string &Dest, const std::string &Bytes,
                     std::string *Error = nullptr);
// For a writer that opens the file by its name itself (Qt's printer): the
// fresh file is made here, Fill writes it by TempName, and it takes Dest's
// name as above.
bool writeAtomicallyByName(Written What, const std::string &Dest,
                           const std::function<bool(const std::string &TempName)> &Fill,
                           std::string *Error = nullptr);
// Before a writer that makes its file by itself and reads what it finds
// there (Qt's lock file): whatever but a plain file stands at Path (a FIFO, a
// link, a device) is removed by name, never opened. False with Error set
// when it cannot be (a folder).
bool clearForItsWriter(Written What, const std::string &Path, std::string *Error = nullptr);
// A name of the client's folders given to another entry (the restore's
// folders changing places): the entries themselves move, none is opened, so
// nothing is written through whatever stood by either name. Flags as
// renameat2's (RENAME_EXCHANGE: the two change places); 0, or -1 with errno
// set, as rename.
int renameEntry(const std::string &From, const std::string &To, unsigned Flags = 0);
// A second name for a file of the client's folders, which is not read: 0, or
// -1 with errno set, as link.
int linkEntry(const std::string &From, const std::string &To);
// A file appended to: opened as above or created; append() writes each piece
// whole at the end, in one unbuffered write where it can.
class AppendFile
{
  public:
    AppendFile(Written What, const std::string &Path);
    ~AppendFile();
    AppendFile(const AppendFile &) = delete;
    AppendFile &operator=(const AppendFile &) = delete;

    bool ok() const { return fd_ >= 0; }
    // Why it could not be opened (ClientFiles::whyText's words or the
    // system's text); empty when it is open.
    const std::string &why() const { return why_; }
    bool append(const std::string &Bytes);

  private:
    Written what_;
    std::string path_, point_;
    int fd_ = -1;
    std::string why_;
};

// Opens Path as AppendFile does, appends Bytes (nothing: the file is only
// made where there is none) and closes it. False with Error set
// ("無法寫入 <Path>：...").
bool appendFile(Written What, const std::string &Path, const std::string &Bytes,
                std::string *Error = nullptr);

} // namespace ClientFiles

} // namespace korz
