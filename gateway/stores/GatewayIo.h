// Reading and writing whole files, which korzgw's readers of the sample data
// and its kept files share.
#ifndef KORZGW_GATEWAYIO_H
#define KORZGW_GATEWAYIO_H

#include <string>
#include <vector>

namespace korzgw
{

// The file's bytes; false with a reason when it cannot be read.
bool readFileBytes(const std::string &path, std::string &bytes, std::string &error);

// Opens a file that korzgw writes in its store (flags as open()'s), never
// through a symbolic link and never waiting on a FIFO: a plain file's
// descriptor, else -1 with the reason in why and notPlain set for a link
// ("it is a symbolic link") or anything but a plain file or a folder ("it is
// not a plain file"); otherwise the system's text, errno kept (ENOENT: the
// file is missing; EISDIR: a folder).
int openPlainFile(const std::string &path, int flags, std::string &why, bool &notPlain);

// How a store file's reading went.
enum class StoreRead {
    Read,
    Missing,
    NotPlain, // a symbolic link or anything but a plain file or a folder
    Unopened, // the system's error in why
    Unread    // a folder, or a read that failed: the system's error in why
};
// A file of korzgw's store read whole, as openPlainFile() opens it.
StoreRead readStoreFile(const std::string &path, std::string &bytes, std::string &why);

// Replaces the file with the bytes through the temporary file temp beside it:
// made fresh (whatever was there by that name is removed first, a link
// without what it names, so nothing is written through it), written, synced
// to the disk, renamed over the file, and the folder synced, so that once
// this returns the new file outlives a crash or a power cut, and before it
// the old one stays whole. False with the reason ("cannot write TEMP: " or
// "cannot replace PATH: " and the system's text); the temporary file is
// removed then.
bool replaceFileDurably(const std::string &path, const std::string &bytes, const std::string &temp,
                        std::string &error);

// One file of a replacement of several: its new bytes and its temporary file.
struct FileReplacement {
    std::string path, bytes, temp;
};

// Replaces the files together: every temporary file written and synced
// first, then each renamed over its file in turn, and the folders synced.
// False with the reason (as replaceFileDurably's) when not every file was
// replaced. Until the first rename every old file stays whole and every
// temporary file is removed, and torn stays false; torn is true when a
// rename failed after an earlier one succeeded: the files are then neither
// all old nor all new, and nothing here can undo it.
bool replaceFilesDurably(const std::vector<FileReplacement> &files, std::string &error,
                         bool &torn);

// Makes the folder and every missing one above it (mode 0700), a relative
// path's from the working folder; what cannot be made is left to the first
// file opened in it to say.
void makeFolders(const std::string &path);

} // namespace korzgw

#endif
