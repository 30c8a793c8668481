// Every file korzgw reads or writes passes through here: the data folder's
// files and the files of its store folder. Each is opened without waiting (a
// FIFO or a device would hold korzgw's one loop), taken only as a plain file
// and read up to a bound; korzgw's store, which it owns, has a list of its
// names (storeNames()), and a name not in it is never opened there.
#ifndef KORZGW_GATEWAYIO_H
#define KORZGW_GATEWAYIO_H

#include <cstddef>
#include <string>
#include <vector>

namespace korzgw
{

// The most korzgw reads of a file: a table or another file of the data
// folder, and a table it keeps; a user's stored profile (what an upload may
// hold); the day store and its mark.
const size_t kTableBound = 16 * 1024 * 1024;
const size_t kProfileBound = 1024 * 1024;
const size_t kDayBound = 1024 * 1024 * 1024;

// A file of the data folder (or one the operator names, such as the record
// layouts' profile), links followed: its bytes; false with "cannot read
// PATH: " and the reason (the system's, "it is not a plain file", or "it
// holds more than N bytes, more than korzgw reads of it").
bool readFileBytes(const std::string &path, std::string &bytes, std::string &error,
                   size_t bound = kTableBound);
// A file of the data folder that may be left out, read as readFileBytes()
// reads it: true with there false when it is missing.
bool readFileIfThere(const std::string &path, std::string &bytes, bool &there, std::string &error);

// What korzgw does with a file of its store.
enum class StoreUse {
    // Read whole at the start when it is there, replaced whole through its
    // temporary file (the day store is appended to as well); an older
    // store's tables, read once when the database takes them over.
    Table,
    // A table's temporary file: made fresh (whatever is there by its name is
    // removed first, never written through), written, renamed over its table.
    Temporary,
    // Written over in place (the day's mark, the lock).
    InPlace,
    // A folder of the store, which korzgw makes.
    Folder,
    // A user's profile: read whole on his download, replaced on his upload.
    Profile,
    // A FIX session's file, which QuickFIX reads and writes: checked before
    // it opens them.
    Session,
    // What a day store korzgw cannot read is renamed to when it is set
    // aside; a name taken by anything is left as it is.
    Aside,
    // korzgw's database and the files SQLite keeps beside it (its log, the
    // log's index), opened by SQLite through korzgw's own VFS once they are
    // checked here; and the database made anew under its temporary name.
    Database,
    // A file of an older store that korzgw never opens: moved with the
    // older store's tables once the database has taken them over.
    OlderFile,
    // What an older store's files are moved to then: a folder of its own,
    // named after the moment.
    TakenOver,
};

// A name in korzgw's store folder: USER stands for a user's ID, SESSION for
// a FIX session's ("FIX.4.3-korzMsgSvr-KORZT011"), N for a number.
struct StoreName {
    const char *name;
    StoreUse use;
    // The most korzgw reads of it (0: korzgw reads none of it).
    size_t bound;
};
// Every name korzgw reads or writes in its store, and no other.
const std::vector<StoreName> &storeNames();
// The list's entry for a path of the store (matched on its end: "users.csv",
// "profiles/dealer1.tar.gz"); null for a name korzgw keeps nothing under.
const StoreName *storeName(const std::string &path);

// How a store file's reading went.
enum class StoreRead {
    Read,
    Missing,
    // Refused by its kind: a symbolic link, a file with another hard link,
    // anything but a plain file or a folder, or one larger than its bound.
    NotPlain,
    Unopened, // the system's error in why
    Unread    // a folder, or a read that failed: the system's error in why
};

// Opens a file of korzgw's store (flags as open()'s), never through a
// symbolic link, never waiting on a FIFO, never one with another hard link
// (whatever korzgw writes there would land in another file too): a plain
// file's descriptor, else -1 with the reason in why and notPlain set for one
// refused by its kind ("it is a symbolic link", "it has another hard link",
// "it is not a plain file", "korzgw keeps no file by that name");
// otherwise the system's text, errno kept (ENOENT: the file is missing;
// EISDIR: a folder).
int openPlainFile(const std::string &path, int flags, std::string &why, bool &notPlain);

// A file of korzgw's store read whole, as openPlainFile() opens it, up to
// its name's bound.
StoreRead readStoreFile(const std::string &path, std::string &bytes, std::string &why);

// Whether a file of korzgw's store is one korzgw (or QuickFIX) may open, as
// openPlainFile() opens it, without reading it: Read when it may.
StoreRead checkStoreFile(const std::string &path, std::string &why);

// A table korzgw keeps in its store (kept; empty: none) when it is there,
// else the data folder's sample (empty: none): its bytes and the path they
// came from (empty when there is neither). False with the reason when the
// kept table is refused or cannot be read, or the sample cannot be read.
bool readKeptOrSample(const std::string &kept, const std::string &sample, std::string &bytes,
                      std::string &from, std::string &error);

// A folder of korzgw's store, made (mode 0700) when it is missing and make
// says so: true when it is a folder and no symbolic link (or missing and not
// to be made), else false with the reason in why.
bool storeFolder(const std::string &path, bool make, std::string &why);

// The one durable write of korzgw's store files but its database (whose
// steps are KeptVfs's, "db/STEP"): the day store written anew and its mark
// made, a file set aside or moved into place. Each step of it is a fault
// point (libfiu) that a test switches on in the running korzgw (see
// enableFaultControl()): "store/fail/NAME/STEP" makes the step fail with the
// point's number as the system's error (28 ENOSPC, 5 EIO) and
// "store/die/NAME/STEP" kills korzgw (SIGKILL) as it comes to the step. NAME
// is the file's name in storeNames() ("day.store", a temporary file's by the
// file it replaces), STEP one of open (the temporary file made), write, sync
// (fdatasync), rename and folder (the folder synced after the renames); a
// set-aside has rename and folder. The day store's pass written into its
// journal has append and appendsync (appendDurably()), its mark written over
// in place overwrite (overwriteInPlace()).

// Replaces the file with the bytes through the temporary file temp beside it:
// made fresh (whatever was there by that name is removed first, a link
// without what it names, so nothing is written through it), written (mode
// 0600, whatever the umask: the store is korzgw's alone), synced to the
// disk, renamed over the file, and the folder synced, so that once this
// returns the new file outlives a crash or a power cut, and before it the
// old one stays whole. False with the reason ("cannot write TEMP: " or
// "cannot replace PATH: " and the system's text); the temporary file is
// removed then.
bool replaceFileDurably(const std::string &path, const std::string &bytes, const std::string &temp,
                        std::string &error);

// Sets a file of korzgw's store aside under another name of it (the file
// itself, a link never followed; what the other name held before is
// replaced), the folder synced: true once it is so on disk or when there is
// no such file, else false with the reason (a folder that cannot be synced
// after the rename leaves the store torn).
bool setAsideDurably(const std::string &path, const std::string &aside, std::string &why);

// Why the files of the store that holds this file are neither the old nor
// the new ones (a durable write failed after its first rename, or a folder
// could not be synced); empty while they are whole. Once torn, no more is
// written there: korzgw stops before anything of its pass is told, and its
// next start goes on from what is on disk.
std::string tornStore(const std::string &storeDir);

// Whether anything (a file, a folder, a link) has this name in korzgw's
// store.
bool storeEntryThere(const std::string &path);
// A folder of korzgw's store synced (what was renamed into it is there after
// a crash): false with the reason.
bool syncStoreFolder(const std::string &folder, std::string &why);

// The names of the plain files of a folder of korzgw's store (the profiles)
// that end in the tail; false with the reason when it cannot be read. A
// missing folder holds none.
bool storeFolderFiles(const std::string &folder, const std::string &tail,
                      std::vector<std::string> &names, std::string &why);

// Writes every byte to the descriptor (at its offset, or from at on when at
// is not negative), as many writes as the system needs: a short write, as a
// filling disk makes, is followed by another, which says why it took no
// more. False with errno set.
bool writeWhole(int fd, const std::string &bytes, long long at = -1);

// A fault point of korzgw's store, named as above or "db/STEP" (the
// database's, KeptVfs): the number "store/fail/POINT" fails the step with
// (0 while it is off); "store/die/POINT" kills korzgw (SIGKILL) here.
int storeFault(const std::string &point);
// Marks the store torn (see tornStore()) for a step whose outcome on disk is
// not known.
void tearStore(const std::string &storeDir, const std::string &why);

// A pass appended to a file of the store opened to append (the day store's
// journal) and synced to the disk: fault points "append" (the write) and
// "appendsync" (its fdatasync). False with errno set; what the file's end
// holds then is not known.
bool appendDurably(int fd, const std::string &path, const std::string &bytes);
// A file of the store written over in place from its start, without a sync
// (the day's mark): fault point "overwrite". False with errno set.
bool overwriteInPlace(int fd, const std::string &path, const std::string &bytes);

// Lets a test switch the store's fault points of this process on and off
// at run time: the named pipes BASE-PID.in and BASE-PID.out, which fiu-ctrl
// (`fiu-ctrl -f BASE -c "enable name=store/fail/db/write,failnum=28"
// PID`) and a test's own client speak to. False with the reason.
bool enableFaultControl(const std::string &base, std::string &why);

// Makes the folder and every missing one above it (mode 0700), a relative
// path's from the working folder; what cannot be made is left to the first
// file opened in it to say.
void makeFolders(const std::string &path);

} // namespace korzgw

#endif
