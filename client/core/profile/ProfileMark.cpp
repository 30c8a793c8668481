/*
 * Keeps the user folder's change mark and its record of agreement as files in the upload folder,
 * and decides at login whether the folder must be kept over the host's copy. Content digests the
 * folder's files. TakeAtLogin compares that digest with the record and the mark. Restored,
 * HostHoldsNone, Agreed and UploadConfirmed rewrite the record through writeSynced and set or
 * clear the mark through setMarked. MarkProfileChanged, Written and ChangedBy share the global
 * ProfileChanged flag and the counter marks_, which lets UploadConfirmed tell whether a mark came
 * after Packing; while a JudgedByContent lives, MarkProfileChanged marks nothing.
 */
#include "core/profile/ProfileMark.h"

#include "core/objects/TplixAP.h"
#include "platform/AppLog.h"
#include "platform/ArchiveFiles.h"
#include "platform/Big5Text.h"
#include "platform/ClientFileWrites.h"
#include "platform/ClientFiles.h"

#include <QCryptographicHash>
#include <climits>
#include <cstdlib>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korz
{
namespace
{

// What Content() gives: a SHA-256 digest in hex.
bool isContentDigest(const std::string &text)
{
    // Exactly 64 lowercase hex digits: an uppercase digit, or any other length, fails.
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The record of agreement: the folder's content and the host's, or one
// content for both (as an upload leaves it, and as older records hold it).
bool readSynced(const std::string &text, std::string &folder, std::string &host)
{
    // Without a newline the one line stands for both: "d" gives folder = host = "d". "d1\nd2\n"
    // gives d1 and "d2\n", whose newline goes below. A lone "d\n" leaves host empty, and the check
    // fails.
    const size_t end = text.find('\n');
    folder = text.substr(0, end);
    host = end == std::string::npos ? folder : text.substr(end + 1);
    if (!host.empty() && host.back() == '\n')
        host.pop_back();
    return isContentDigest(folder) && isContentDigest(host);
}

// The folder a path lies in, resolved; empty when it does not exist.
std::string resolvedFolder(std::string path)
{
    // Trailing slashes go, but a lone "/" stays, so realpath resolves the folder itself.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    char real[PATH_MAX];
    // realpath resolves links and "..", so two spellings of one folder compare equal in Written; a
    // path that does not exist gives empty.
    return ::realpath(path.c_str(), real) ? std::string(real) : std::string();
}

} // namespace

// Sixty-four zeros pass isContentDigest, so a record holding them reads back as agreement with a
// host that holds none.
const std::string ProfileMark::NoHostCopy(64, '0');
bool ProfileChanged = false;
// Counts every mark made; UploadConfirmed compares it with the count taken at Packing.
unsigned long ProfileMark::marks_ = 0;
// The number of JudgedByContent objects alive; nonzero silences MarkProfileChanged.
int ProfileMark::judgedByContent_ = 0;

bool MarkProfileChanged()
{
    // Inside ChangedBy's Act the ini writer's marks are dropped; ChangedBy marks afterwards only
    // when the content differs.
    if (ProfileMark::judgedByContent_ == 0) {
        ProfileChanged = true;
        ++ProfileMark::marks_;
        // Without plixAP, userFile gives an empty path and setMarked writes nothing: only the flag
        // and the counter change.
        ProfileMark::setMarked(plixAP ? plixAP->UserDir : std::string(), true);
    }
    return true;
}

std::string ProfileMark::Content(const std::string &Folder, bool *damaged)
{
    if (damaged)
        *damaged = false;
    std::vector<std::string> names;
    // A folder that cannot be listed, or holds no file, has no content: empty, with damaged left
    // false.
    if (Folder.empty() || !ArchiveFiles::FolderFiles(Folder, names) || names.empty())
        return {};
    const std::string dir = Folder.back() == '/' ? Folder : Folder + "/";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const std::string &name : names) {
        // As the archive would pack it.
        ClientFiles::File file(dir + name, false);
        std::string bytes;
        // One unreadable file empties the whole digest rather than hashing the rest, and sets
        // damaged so TakeAtLogin keeps the folder.
        if (!file.readAll(bytes)) {
            if (damaged)
                *damaged = true;
            return {};
        }
        // Each file adds its name, a NUL, its size in decimal and a NUL, then its bytes. A file
        // "a" holding "xy" adds a\0 2\0 xy, so bytes moved between neighbouring files still change
        // the digest. The digest follows FolderFiles' order of names.
        hash.addData(QByteArray::fromStdString(name) + '\0' +
                     QByteArray::number(qsizetype(bytes.size())) + '\0');
        hash.addData(QByteArray::fromStdString(bytes));
    }
    return hash.result().toHex().toStdString();
}

std::string ProfileMark::userFile(const std::string &Folder, const char *ending)
{
    const std::string name = TplixAP::FolderName(Folder);
    if (!plixAP || name.empty())
        return {};
    return plixAP->GetUpLoadDir() + name + ending;
}

void ProfileMark::setMarked(const std::string &Folder, bool marked)
{
    const std::string path = userFile(Folder, ".changed");
    struct stat st;
    // Whatever stands by the mark's name (a FIFO, a link) is the mark: it is
    // never opened.
    if (path.empty() || (::lstat(path.c_str(), &st) == 0) == marked)
        return;
    // Marking writes an empty file: the mark is its existence, not its bytes.
    if (marked ? !ClientFiles::writeAtomically(ClientFiles::Written::ProfileMark, path, "")
               : ::unlink(path.c_str()) != 0)
        appLog(big5(marked ? "使用者設定檔：無法寫入 " : "使用者設定檔：無法刪除 ") + path, 1);
}

bool ProfileMark::TakeAtLogin(const std::string &Folder, AtLogin *found)
{
    AtLogin at;
    const std::string mark = userFile(Folder, ".changed");
    struct stat st;
    const bool marked = !mark.empty() && ::lstat(mark.c_str(), &st) == 0;
    if (!mark.empty()) {
        const std::string record = userFile(Folder, ".synced");
        std::string synced;
        // A missing record leaves synced empty, so the folder counts as never agreed unless it is
        // damaged.
        switch (ClientFiles::readFile(record, synced)) {
        case ClientFiles::Read::Ok:
            if (!readSynced(synced, at.synced, at.hostSynced)) {
                at.synced.clear();
                at.hostSynced.clear();
                at.damaged = true;
                appLog(big5("無法讀取 ") + record + big5("：沒有使用者目錄內容的紀錄"), 1);
            }
            break;
        case ClientFiles::Read::Missing:
            break;
        default:
            // Named in the log where it was refused.
            at.damaged = true;
            break;
        }
    }
    bool folderDamaged = false;
    at.content = Content(Folder, &folderDamaged);
    at.damaged = at.damaged || folderDamaged;
    // A file that could not be read still shows the folder held something.
    at.holdsFiles = !at.content.empty() || folderDamaged;
    // A folder whose host copy is gone holds the dealer's only copy: marked,
    // it is kept even as it last agreed. Unmarked, a folder that is not what
    // it agreed with holds changes whose mark could not be written; but not
    // one that holds only Group.ini: the copy a login makes into a folder
    // that lost its files, the one write into it the client does not mark.
    std::vector<std::string> names;
    const bool onlyGroupIni = ArchiveFiles::FolderFiles(Folder, names) && names.size() == 1 &&
                              strcasecmp(names[0].c_str(), "Group.ini") == 0;
    // Damaged: kept whenever it holds anything. Marked: kept when the content differs from synced,
    // or when the record says the host holds none, even with equal content. Unmarked: kept only
    // when it once agreed, now differs and is not just Group.ini. For example, marked with content
    // C, synced C and a real host digest H: not kept, and the mark file goes.
    at.keep = at.damaged
                  ? at.holdsFiles
                  : !at.content.empty() &&
                        (marked ? at.content != at.synced || at.hostSynced == NoHostCopy
                                : !at.synced.empty() && at.content != at.synced && !onlyGroupIni);
    // The flag follows keep, so a kept folder is marked in memory even when no mark file existed;
    // no mark file is written here.
    ProfileChanged = at.keep;
    if (!ProfileChanged)
        setMarked(Folder, false);
    if (found)
        *found = at;
    return ProfileChanged;
}

void ProfileMark::writeSynced(const std::string &Folder, const std::string &content,
                              const std::string &hostContent)
{
    const std::string path = userFile(Folder, ".synced");
    // An empty digest (a folder without files) leaves the earlier record in place.
    if (path.empty() || content.empty() || hostContent.empty())
        return;
    // Equal digests are stored as one line, which readSynced reads back as both.
    if (!ClientFiles::writeAtomically(ClientFiles::Written::ProfileMark, path,
                                      hostContent == content ? content
                                                             : content + "\n" + hostContent))
        appLog(big5("使用者設定檔：無法寫入 ") + path, 1);
}

void ProfileMark::Restored(const std::string &Folder, const std::string &HostContent)
{
    // The folder is digested now, after the swap, so the record holds what it holds beside what
    // the host sent.
    writeSynced(Folder, Content(Folder), HostContent);
    ProfileChanged = false;
    setMarked(Folder, false);
}

void ProfileMark::HostHoldsNone(const std::string &Folder)
{
    // The record then names NoHostCopy, which TakeAtLogin keeps while the folder is marked.
    writeSynced(Folder, Content(Folder), NoHostCopy);
    MarkProfileChanged();
}

void ProfileMark::Agreed(const std::string &Folder, const std::string &Content,
                         const std::string &HostContent)
{
    writeSynced(Folder, Content, HostContent);
}

ProfileMark::Packed ProfileMark::Packing(const std::string &Folder)
{
    // marks_ is copied at packing time, so a mark made during the upload survives its
    // confirmation.
    return Packed{Folder, Content(Folder), marks_};
}

void ProfileMark::UploadConfirmed(const Packed &packed)
{
    // The record is written even when marks_ moved: the host agrees with what was packed, and the
    // later change stays marked.
    writeSynced(packed.folder, packed.content, packed.content);
    if (marks_ != packed.marks)
        return;
    ProfileChanged = false;
    setMarked(packed.folder, false);
}

bool ProfileMark::IsPersonNumber(const std::string &Text)
{
    // One to 16 ASCII digits; leading zeros are allowed.
    return !Text.empty() && Text.size() <= 16 &&
           Text.find_first_not_of("0123456789") == std::string::npos;
}

ProfileMark::Person ProfileMark::PersonOf(const std::string &Folder)
{
    Person person;
    const std::string path = userFile(Folder, ".person");
    if (path.empty())
        return person;
    std::string text;
    switch (ClientFiles::readFile(path, text)) {
    case ClientFiles::Read::Missing:
        return person;
    case ClientFiles::Read::Ok:
        // Trailing CR and LF go, so "123\n" as RecordPerson writes it, or "123\r\n", reads back as
        // 123.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (IsPersonNumber(text)) {
            person.kind = Person::Number;
            person.number = text;
            return person;
        }
        appLog(big5("無法讀取 ") + path + big5("：沒有使用者編號"), 1);
        break;
    default:
        // Named in the log where it was refused.
        break;
    }
    // A record that was read but holds no number, and a read that was refused, both end here.
    person.kind = Person::Damaged;
    return person;
}

bool ProfileMark::RecordPerson(const std::string &Folder, const std::string &Number)
{
    const std::string path = userFile(Folder, ".person");
    if (path.empty() || !IsPersonNumber(Number))
        return false;
    if (ClientFiles::writeAtomically(ClientFiles::Written::ProfilePerson, path, Number + "\n"))
        return true;
    appLog(big5("使用者設定檔：無法寫入 ") + path, 1);
    return false;
}

void ProfileMark::Forget(const std::string &Folder)
{
    // Only the mark and the record of agreement go; the .person record stays.
    for (const char *ending : {".changed", ".synced"}) {
        const std::string path = userFile(Folder, ending);
        struct stat st;
        if (!path.empty() && ::lstat(path.c_str(), &st) == 0 && ::unlink(path.c_str()) != 0)
            appLog(big5("使用者設定檔：無法刪除 ") + path, 1);
    }
    ProfileChanged = false;
}

void ProfileMark::Written(const std::string &path)
{
    if (!plixAP || plixAP->UserDir.empty())
        return;
    // A path without "/" is taken as lying in the working folder. A file in a sub-folder resolves
    // to that sub-folder, so only files directly in the user folder mark it.
    const size_t slash = path.rfind('/');
    const std::string folder =
        resolvedFolder(slash == std::string::npos ? std::string(".") : path.substr(0, slash));
    if (!folder.empty() && folder == resolvedFolder(plixAP->UserDir))
        MarkProfileChanged();
}

bool ProfileMark::ChangedBy(const std::string &Folder, const std::function<void()> &Act)
{
    const std::string before = Content(Folder);
    {
        const JudgedByContent judged;
        Act();
    }
    // Compared after judged is gone, so the MarkProfileChanged below is not silenced by it, unless
    // an outer JudgedByContent still lives.
    const bool changed = Content(Folder) != before;
    if (changed)
        MarkProfileChanged();
    return changed;
}

ProfileMark::JudgedByContent::JudgedByContent()
{
    ++judgedByContent_;
}

ProfileMark::JudgedByContent::~JudgedByContent()
{
    --judgedByContent_;
}

} // namespace korz
