/*
 * Unpacks gzip files and tar archives into folders, and packs a folder's plain files into a ustar
 * archive, all through libarchive. Archives are read with ClientFiles::File, and every output file
 * goes through ClientFiles::writeAtomically, so a write that fails leaves no partial file under
 * the final name. Untar reads the archive twice: the first pass refuses the whole archive on any
 * link, special entry or name SafeMemberName rejects, and only the second pass writes. Folders are
 * made one part at a time and checked with lstat, and one byte counter caps the unpacked total
 * across all entries.
 */
#include "platform/ArchiveFiles.h"

#include "platform/Big5Text.h"

#include "platform/ClientFileWrites.h"
#include "platform/ClientFiles.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korz
{

namespace
{

// Nothing the login downloads comes near this; it stops a packed bomb from
// filling the disk.
constexpr long long kMaxUnpackedBytes = 1024LL * 1024 * 1024;

// Every error pointer here may be null, and then the text is dropped.
void setError(std::string *error, const std::string &text)
{
    if (error)
        *error = text;
}

std::string withSlash(const std::string &dir)
{
    // An empty folder stays empty, unlike AppFolders::withSlash, which makes it "/".
    if (dir.empty() || dir.back() == '/')
        return dir;
    return dir + "/";
}

bool isRealDir(std::string path)
{
    // Trailing slashes are cut so that lstat looks at the entry itself and not at a link's target;
    // a lone "/" is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat st;
    // lstat does not follow links, so a link to a folder is not taken as a folder.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct ReadArchive {
    archive *a = archive_read_new();
    // The archive's file, read as the client reads its own files.
    std::unique_ptr<ClientFiles::File> file;
    // The buffer lives in the struct because libarchive reads the returned block after the
    // callback has returned, until it asks for the next one.
    char buffer[65536];
    ~ReadArchive()
    {
        if (a)
            archive_read_free(a);
    }
};

struct WriteArchive {
    archive *a = archive_write_new();
    ~WriteArchive()
    {
        if (a)
            archive_write_free(a);
    }
};

std::string archiveError(archive *a, const std::string &what)
{
    const char *s = archive_error_string(a);
    return what + (s ? big5("：") + s : std::string());
}

la_ssize_t readArchiveBlock(archive *a, void *data, const void **block)
{
    auto *r = static_cast<ReadArchive *>(data);
    const ssize_t got = r->file->read(r->buffer, sizeof r->buffer);
    // A failed read puts File::why into libarchive's error, so archiveError reports the real
    // cause; a return of 0 marks the end of the data.
    if (got < 0) {
        archive_set_error(a, EIO, "%s", r->file->why().c_str());
        return -1;
    }
    *block = r->buffer;
    return got;
}

// Opens the archive's file for R; false with the error set.
bool openArchive(ReadArchive &r, const std::string &path, std::string *error)
{
    r.file = std::make_unique<ClientFiles::File>(path);
    if (!r.file->ok()) {
        setError(error, ClientFiles::cannot(ClientFiles::Act::Open, path, r.file->why()));
        return false;
    }
    // R itself is the callback data, and no open or close callback is given: the file closes when
    // R is destroyed.
    if (archive_read_open(r.a, &r, nullptr, readArchiveBlock, nullptr) != ARCHIVE_OK) {
        setError(error, archiveError(r.a, ClientFiles::cannot(ClientFiles::Act::Open, path)));
        return false;
    }
    return true;
}

// Makes every folder of Rel (a safe relative path of folders) below Root; a
// part that exists must be a real folder, never a link.
bool makeFolders(const std::string &root, const std::string &rel, std::string *error)
{
    std::string path = root;
    size_t start = 0;
    // Example: root "/t/" and rel "a/b" first check or make "/t/a" and then "/t/a/b".
    while (start < rel.size()) {
        size_t slash = rel.find('/', start);
        if (slash == std::string::npos)
            slash = rel.size();
        // No closing "/" here: with one, lstat would follow a link.
        path += rel.substr(start, slash - start);
        start = slash + 1;
        struct stat st;
        // mkdir runs only when lstat finds nothing, and EEXIST lets an entry that appears
        // meanwhile pass on to the folder check below.
        if (::lstat(path.c_str(), &st) != 0 && ::mkdir(path.c_str(), 0755) != 0 &&
            errno != EEXIST) {
            setError(error, ClientFiles::cannot(ClientFiles::Act::CreateFolder, path,
                                                std::strerror(errno)));
            return false;
        }
        if (!isRealDir(path)) {
            setError(error, ClientFiles::cannot(ClientFiles::Act::CreateFolder, path,
                                                big5("已有不是目錄的同名項目")));
            return false;
        }
        path += "/";
    }
    return true;
}

// Copies the current entry's data of A into Fd.
bool copyEntryData(archive *a, int fd, long long &total, std::string *error)
{
    char buf[65536];
    for (;;) {
        const la_ssize_t n = archive_read_data(a, buf, sizeof buf);
        if (n == 0)
            return true;
        if (n < 0) {
            setError(error, archiveError(a, big5("壓縮檔讀取失敗")));
            return false;
        }
        // total is shared by every entry of one unpack, so the cap limits the whole archive and
        // not each file.
        total += n;
        if (total > kMaxUnpackedBytes) {
            setError(error, big5("壓縮檔內容過大"));
            return false;
        }
        if (!ClientFiles::writeAll(fd, buf, size_t(n))) {
            // The reason comes from errno as writeAll left it.
            setError(error, ClientFiles::whyText(ClientFiles::Why::NotWritten) + big5("：") +
                                std::strerror(errno));
            return false;
        }
    }
}

// The name stored in a gzip header (RFC 1952), empty when there is none;
// refused says why the file was not read (File::why), empty when it was.
std::string gzipStoredName(const std::string &path, bool &isGzip, std::string &refused)
{
    isGzip = false;
    ClientFiles::File f(path);
    // Only the first 64 KiB are read, so a stored name that runs past them yields no name.
    std::vector<unsigned char> head(65536);
    size_t n = 0;
    while (f.ok() && n < head.size()) {
        const ssize_t got = f.read(reinterpret_cast<char *>(head.data()) + n, head.size() - n);
        if (got <= 0)
            break;
        n += size_t(got);
    }
    if (!f.ok()) {
        refused = f.why();
        return std::string();
    }
    // RFC 1952's magic bytes 0x1f 0x8b and method 8 (deflate); anything else is reported as not
    // gzip.
    if (n < 10 || head[0] != 0x1f || head[1] != 0x8b || head[2] != 8)
        return std::string();
    isGzip = true;
    const unsigned flags = head[3];
    size_t pos = 10;
    if (flags & 0x04) { // FEXTRA
        if (pos + 2 > n)
            return std::string();
        // FEXTRA's length is two little-endian bytes: 0x05 0x01 skips 2 + 261 bytes.
        pos += 2 + (size_t(head[pos]) | size_t(head[pos + 1]) << 8);
    }
    // Without FNAME, or with the header ending here, no name is stored.
    if (!(flags & 0x08) || pos >= n) // FNAME
        return std::string();
    std::string name;
    while (pos < n && head[pos] != 0)
        name += char(head[pos++]);
    // A name whose terminating zero is not among the bytes read is dropped.
    return pos < n ? name : std::string();
}

// The last part of a stored name, or empty when that is no usable file name.
std::string plainFileName(const std::string &stored)
{
    // Both "/" and "\" cut, so "dir\x.csv" gives "x.csv".
    const size_t cut = stored.find_last_of("/\\");
    std::string name = cut == std::string::npos ? stored : stored.substr(cut + 1);
    if (name.empty() || name == "." || name == "..")
        return std::string();
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f)
            return std::string();
    return name;
}

} // namespace

bool ArchiveFiles::SafeMemberName(const std::string &Name)
{
    std::string n = Name;
    // A folder entry's trailing slashes go first: "a/b/" is checked as "a/b".
    while (n.size() > 1 && n.back() == '/')
        n.pop_back();
    if (n.empty() || n.front() == '/' || n.find('\\') != std::string::npos ||
        n.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    // The `<=` also checks the part after the last "/"; "a//b" yields an empty part and "a/../b" a
    // ".." part, and both are refused.
    while (start <= n.size()) {
        size_t slash = n.find('/', start);
        if (slash == std::string::npos)
            slash = n.size();
        const std::string part = n.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = slash + 1;
    }
    return true;
}

int ArchiveFiles::Gunzip(const std::string &Archive, const std::string &TargetDir,
                         std::string *Error)
{
    bool isGzip = false;
    std::string refused;
    // The stored name is used when plainFileName accepts it; otherwise the archive's own name
    // without ".gz", so "/dl/rates.csv.gz" unpacks as "rates.csv".
    std::string name = plainFileName(gzipStoredName(Archive, isGzip, refused));
    if (!refused.empty()) {
        setError(Error, ClientFiles::cannot(ClientFiles::Act::Open, Archive, refused));
        return -1;
    }
    if (!isGzip) {
        setError(Error, big5("不是 gzip 檔案：") + Archive);
        return -1;
    }
    if (name.empty()) {
        name = plainFileName(Archive);
        // The size test keeps a bare ".gz" from turning into an empty name.
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0)
            name.resize(name.size() - 3);
    }
    const std::string dir = withSlash(TargetDir);
    if (name.empty() || !isRealDir(dir)) {
        setError(Error, big5("無法決定解壓縮的檔名：") + Archive);
        return -1;
    }
    const std::string dest = dir + name;
    // Only the path texts are compared, so two spellings of the same file pass this test.
    if (dest == Archive) {
        setError(Error, big5("解壓縮的檔案會取代其壓縮檔"));
        return -1;
    }

    ReadArchive r;
    archive_read_support_filter_gzip(r.a);
    // The raw format presents the decompressed stream as a single entry.
    archive_read_support_format_raw(r.a);
    if (!openArchive(r, Archive, Error))
        return -1;
    archive_entry *entry = nullptr;
    if (archive_read_next_header(r.a, &entry) != ARCHIVE_OK) {
        setError(Error, archiveError(r.a, ClientFiles::cannot(ClientFiles::Act::Read, Archive)));
        return -1;
    }
    long long total = 0;
    const bool ok = ClientFiles::writeAtomically(
        ClientFiles::Written::ArchiveMember, dest,
        [&](int fd, std::string *err) { return copyEntryData(r.a, fd, total, err); }, Error);
    // Success always reports one file.
    return ok ? 1 : -1;
}

int ArchiveFiles::Untar(const std::string &Archive, const std::string &TargetDir,
                        std::string *Error)
{
    const std::string dir = withSlash(TargetDir);
    if (!isRealDir(dir)) {
        setError(Error, big5("沒有目的目錄 ") + TargetDir);
        return -1;
    }
    // Each pass builds its own ReadArchive and libarchive handle, so the format is set again for
    // every open.
    auto open = [&](ReadArchive &r) {
        archive_read_support_format_tar(r.a);
        return openArchive(r, Archive, Error);
    };

    // First the whole list: one entry we will not write refuses the archive.
    {
        ReadArchive r;
        if (!open(r))
            return -1;
        archive_entry *entry = nullptr;
        int rc;
        while ((rc = archive_read_next_header(r.a, &entry)) == ARCHIVE_OK) {
            const char *p = archive_entry_pathname(entry);
            const std::string name = p ? p : "";
            const mode_t type = archive_entry_filetype(entry);
            // Only regular files and folders pass; hard links and symlinks are refused even when
            // their type reads regular.
            if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) ||
                (type != AE_IFREG && type != AE_IFDIR)) {
                setError(Error, big5("拒絕壓縮檔內不是檔案或目錄的項目：") + name);
                return -1;
            }
            if (!SafeMemberName(name)) {
                setError(Error, big5("拒絕壓縮檔內的項目名稱：") + name);
                return -1;
            }
        }
        // A loop that ends before EOF is a read error, and the whole archive is refused.
        if (rc != ARCHIVE_EOF) {
            setError(Error,
                     archiveError(r.a, ClientFiles::cannot(ClientFiles::Act::Read, Archive)));
            return -1;
        }
    }

    ReadArchive r;
    if (!open(r))
        return -1;
    archive_entry *entry = nullptr;
    int count = 0;
    long long total = 0;
    int rc;
    while ((rc = archive_read_next_header(r.a, &entry)) == ARCHIVE_OK) {
        // The names were checked in the first pass, so only the trailing slashes are cut here.
        std::string name = archive_entry_pathname(entry);
        while (name.size() > 1 && name.back() == '/')
            name.pop_back();
        if (archive_entry_filetype(entry) == AE_IFDIR) {
            if (!makeFolders(dir, name, Error))
                return -1;
            continue;
        }
        const size_t slash = name.rfind('/');
        // A file's parent folders are made even when the archive lists no entry for them, or lists
        // it later.
        if (slash != std::string::npos && !makeFolders(dir, name.substr(0, slash), Error))
            return -1;
        struct stat st;
        const std::string dest = dir + name;
        // A file never replaces a folder already at its place.
        if (::lstat(dest.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            setError(Error, big5("檔案的位置已有目錄：") + dest);
            return -1;
        }
        if (!ClientFiles::writeAtomically(
                ClientFiles::Written::ArchiveMember, dest,
                [&](int fd, std::string *err) { return copyEntryData(r.a, fd, total, err); },
                Error))
            return -1;
        ++count;
    }
    if (rc != ARCHIVE_EOF) {
        setError(Error, archiveError(r.a, ClientFiles::cannot(ClientFiles::Act::Read, Archive)));
        return -1;
    }
    // The count covers files only; folders are not counted.
    return count;
}

bool ArchiveFiles::FolderFiles(const std::string &Folder, std::vector<std::string> &Names)
{
    const std::string dir = withSlash(Folder);
    Names.clear();
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return false;
    // readdir also returns "." and ".."; lstat shows them as folders, so they are skipped, as are
    // links and special files.
    while (dirent *e = ::readdir(d)) {
        struct stat st;
        const std::string name = e->d_name;
        if (::lstat((dir + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            Names.push_back(name);
    }
    ::closedir(d);
    // Sorted so that the archive's order does not depend on the order readdir returns.
    std::sort(Names.begin(), Names.end());
    return true;
}

int ArchiveFiles::CreateTar(const std::string &Archive, const std::string &Folder,
                            std::string *Error)
{
    const std::string dir = withSlash(Folder);
    std::vector<std::string> names;
    if (!FolderFiles(Folder, names)) {
        setError(Error, ClientFiles::cannot(ClientFiles::Act::ReadFolder, Folder));
        return -1;
    }

    // Packed aside and renamed over Archive only when whole: a pack that
    // fails half-way (a full disk) never leaves a truncated archive there.
    int count = 0;
    const auto pack = [&](int out, std::string *error) {
        WriteArchive w;
        archive_write_set_format_ustar(w.a);
        if (archive_write_open_fd(w.a, out) != ARCHIVE_OK) {
            setError(error,
                     archiveError(w.a, ClientFiles::cannot(ClientFiles::Act::Create, Archive)));
            return false;
        }
        for (const std::string &name : names) {
            const std::string path = dir + name;
            // What lies in the folder now: never a link's target.
            ClientFiles::File file(path, false);
            if (!file.ok()) {
                setError(error, ClientFiles::cannot(ClientFiles::Act::Read, path, file.why()));
                return false;
            }
            // Freed at the end of each pass through the loop, including on the early returns.
            std::unique_ptr<archive_entry, void (*)(archive_entry *)> entry(archive_entry_new(),
                                                                            archive_entry_free);
            archive_entry_set_pathname(entry.get(), name.c_str());
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            // Every entry gets the same mode and root ownership, whatever the file's own.
            archive_entry_set_perm(entry.get(), 0644);
            archive_entry_set_size(entry.get(), file.size());
            archive_entry_set_mtime(entry.get(), file.modified(), 0);
            archive_entry_set_uid(entry.get(), 0);
            archive_entry_set_gid(entry.get(), 0);
            archive_entry_set_uname(entry.get(), "root");
            archive_entry_set_gname(entry.get(), "root");
            bool ok = archive_write_header(w.a, entry.get()) == ARCHIVE_OK;
            char buf[65536];
            // The header has already promised file.size() bytes, so a read that ends early fails
            // the entry rather than writing a short member.
            long long left = file.size();
            while (ok && left > 0) {
                const ssize_t n = file.read(buf, size_t(std::min<long long>(left, sizeof buf)));
                if (n <= 0) {
                    ok = false;
                    break;
                }
                // archive_write_data returns the number of bytes it took; any other count is a
                // failure.
                ok = archive_write_data(w.a, buf, size_t(n)) == n;
                left -= n;
            }
            if (!ok) {
                setError(error,
                         archiveError(w.a, ClientFiles::cannot(ClientFiles::Act::Pack, path)));
                return false;
            }
            ++count;
        }
        // Closing writes the archive's closing blocks, so a failure here fails the whole pack.
        if (archive_write_close(w.a) != ARCHIVE_OK) {
            setError(error,
                     archiveError(w.a, ClientFiles::cannot(ClientFiles::Act::Finish, Archive)));
            return false;
        }
        return true;
    };
    if (!ClientFiles::writeAtomically(ClientFiles::Written::Archive, Archive, pack, Error))
        return -1;
    // The number of files packed; an empty folder gives an archive with no entries and 0.
    return count;
}

} // namespace korz
