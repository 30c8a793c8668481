#pragma once
// gzip and tar for the login's downloads: the base data (gzip around a tar
// archive) and the user's profile (a plain tar archive). Archives come from the
// network, so extraction takes only regular files and folders with relative
// names inside the target folder; an archive with an absolute name, "..", a
// link, a device or any other special entry is refused as a whole before a
// single byte is written. Existing files are overwritten without asking; a
// link found where a file is to go is replaced, never followed.
#include <string>
#include <vector>

namespace korz
{

class ArchiveFiles
{
  public:
    // Unpacks a gzip file into TargetDir under the name stored in its header,
    // reduced to a plain file name (the archive's own name without ".gz" when
    // the header holds none). Gives the number of files written (1), or -1
    // with Error set.
    static int Gunzip(const std::string &Archive, const std::string &TargetDir,
                      std::string *Error = nullptr);

    // Extracts every regular file of a tar archive into TargetDir (folders
    // made as needed). Gives the number of files written, or -1 with Error set.
    static int Untar(const std::string &Archive, const std::string &TargetDir,
                     std::string *Error = nullptr);

    // Writes a POSIX tar archive of every regular file directly in Folder (no
    // sub-folders, no links), owner and group named "root". Gives the number
    // of files packed, or -1 with Error set; the archive appears only whole,
    // a failed pack leaves the file at Archive as it was.
    static int CreateTar(const std::string &Archive, const std::string &Folder,
                         std::string *Error = nullptr);
    // The names of what CreateTar packs of Folder: its regular files, not its
    // sub-folders nor its links, sorted. False when the folder cannot be read.
    static bool FolderFiles(const std::string &Folder, std::vector<std::string> &Names);

    // A member name that may be written below a target folder: relative, no
    // "..", no empty or "." parts after trimming a trailing "/", no NUL or "\".
    static bool SafeMemberName(const std::string &Name);
};

} // namespace korz
