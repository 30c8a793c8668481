/*
 * Keeps the user's profile-change mark as a file under the upload folder, beside a digest of the
 * folder's content as it last agreed with the host. MarkProfileChanged sets the mark and counts it
 * unless an Unmarked guard lives, TakeAtLogin decides at login whether the mark stands, and
 * Restored and UploadConfirmed record the agreed content. UploadConfirmed clears the mark only
 * when the counter still equals what Packing saw: packed at 4 and marked again up to 5, the mark
 * stays.
 */
#include "core/session/ProfileMark.h"

#include "core/objects/TplixAP.h"
#include "platform/AppLog.h"
#include "platform/ArchiveFiles.h"
#include "platform/ClientFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <vector>

namespace korz
{
namespace
{

QString shown(const std::string &path)
{
    return QFile::decodeName(path.c_str());
}

} // namespace

bool ProfileChanged = false;
unsigned long ProfileMark::marks_ = 0;
int ProfileMark::unmarked_ = 0;

bool MarkProfileChanged()
{
    // While an Unmarked lives nothing is recorded, not even the counter that a pending upload
    // compares against.
    if (ProfileMark::unmarked_ == 0) {
        ProfileChanged = true;
        ++ProfileMark::marks_;
        // Without plixAP userFile answers empty, so only the in-memory flag and the counter
        // change.
        ProfileMark::setMarked(plixAP ? plixAP->UserDir : std::string(), true);
    }
    return true;
}

std::string ProfileMark::Content(const std::string &Folder)
{
    std::vector<std::string> names;
    if (Folder.empty() || !ArchiveFiles::FolderFiles(Folder, names) || names.empty())
        return {};
    const std::string dir = Folder.back() == '/' ? Folder : Folder + "/";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const std::string &name : names) {
        // As the archive would pack it.
        ClientFiles::File file(dir + name, 0, false);
        std::string bytes;
        if (!file.readAll(bytes))
            return {};
        // Each name and size is framed with NUL separators before the bytes, so moving bytes
        // between two adjacent files changes the digest.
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
    if (path.empty() || QFile::exists(shown(path)) == marked)
        return;
    QFile file(shown(path));
    if (marked ? !file.open(QIODevice::WriteOnly) : !file.remove())
        appLog("User profile: cannot " + std::string(marked ? "write " : "remove ") + path, 1);
}

bool ProfileMark::TakeAtLogin(const std::string &Folder)
{
    const std::string mark = userFile(Folder, ".changed");
    std::string synced;
    if (!mark.empty())
        ClientFiles::readFile(userFile(Folder, ".synced"), synced, ClientFiles::kMarkBound);
    const std::string now = Content(Folder);
    ProfileChanged = !mark.empty() && QFile::exists(shown(mark)) && !now.empty() && now != synced;
    if (!ProfileChanged)
        setMarked(Folder, false);
    return ProfileChanged;
}

void ProfileMark::writeSynced(const std::string &Folder, const std::string &content)
{
    const std::string path = userFile(Folder, ".synced");
    if (path.empty() || content.empty())
        return;
    // QSaveFile writes to a temporary file and replaces the digest only on commit, so a failed
    // write leaves the previous digest in place.
    QSaveFile file(shown(path));
    const qint64 size = qint64(content.size());
    if (!file.open(QIODevice::WriteOnly) || file.write(content.data(), size) != size ||
        !file.commit())
        appLog("User profile: cannot write " + path, 1);
}

void ProfileMark::Restored(const std::string &Folder)
{
    writeSynced(Folder, Content(Folder));
}

ProfileMark::Packed ProfileMark::Packing(const std::string &Folder)
{
    return Packed{Folder, Content(Folder), marks_};
}

void ProfileMark::UploadConfirmed(const Packed &packed)
{
    // The synced digest is written even when the mark stays, since the host does hold this
    // content.
    writeSynced(packed.folder, packed.content);
    if (marks_ != packed.marks)
        return;
    ProfileChanged = false;
    setMarked(packed.folder, false);
}

ProfileMark::Unmarked::Unmarked()
{
    ++unmarked_;
}

ProfileMark::Unmarked::~Unmarked()
{
    --unmarked_;
}

} // namespace korz
