#include "core/windows/VQRIniModel.h"

#include "core/objects/ProfileFileNames.h"
#include "core/text/CoreText.h"
#include "platform/Big5Text.h"
#include "platform/ClientFiles.h"
#include "platform/Clock.h"
#include "platform/FileLookup.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace korz
{
namespace
{

constexpr const char *kControl = "CONTROL";
constexpr const char *kSeqNo = "seq_no";

std::string eightDigits(long long n)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%08lld", n);
    return buf;
}

// The largest number a group file's eight digits hold.
constexpr long long kLastNumber = 99999999;

// Whether anything stands at the path: a file, a folder, a link (a dangling
// one too).
bool nameTaken(const std::string &path)
{
    const QFileInfo info(QFile::decodeName(path.c_str()));
    return info.exists() || info.isSymLink();
}

std::string groupFile(const std::string &named, const std::string &folder)
{
    return ProfileFilePath(WindowGroupFileKey(), folder, named);
}

// A group file is removed through the one lookup of the profile's file
// names: only a plain file of the dialog's own folder.
void removeGroupFile(const std::string &path)
{
    if (!path.empty() && !findExistingPath(path).empty())
        QFile::remove(QFile::decodeName(path.c_str()));
}

// The index could not be changed: the groups stay as they were.
void cannotWriteIndex(const std::string &path)
{
    MessageBox(MsgKind::Error, fromBig5(ClientFiles::cannot(ClientFiles::Act::Write, path)), mbOK);
}

} // namespace

const char *VQRIniModel::Caption() const
{
    switch (ActionMode) {
    case TActionMode::aSave:
        return "儲存設定";
    case TActionMode::aOpen:
        return "取出設定";
    case TActionMode::aDelete:
        break;
    }
    return "刪除設定";
}

const char *VQRIniModel::PathLabel() const
{
    switch (ActionMode) {
    case TActionMode::aSave:
        return "儲存位置:";
    case TActionMode::aOpen:
        return "取出位置:";
    case TActionMode::aDelete:
        break;
    }
    return "刪除位置:";
}

const char *VQRIniModel::ActionCaption() const
{
    switch (ActionMode) {
    case TActionMode::aSave:
        return "儲存";
    case TActionMode::aOpen:
        return "取出";
    case TActionMode::aDelete:
        break;
    }
    return "刪除";
}

bool VQRIniModel::Activate()
{
    const QString dir = QFile::decodeName(iniFilePath.c_str());
    QDir().mkpath(dir);
    if (iniFilePath.empty() || !QDir(dir).exists()) {
        MessageBox(MsgKind::Error, QString::fromUtf8("設定檔路徑錯誤!"), mbOK);
        btClClick();
        return false;
    }
    LoadIndex();
    return true;
}

void VQRIniModel::LoadIndex()
{
    IniFile index(indexPath());
    if (ActionMode == TActionMode::aSave) {
        long long n = 0;
        const std::string seq = trimText(index.readString(kControl, kSeqNo, ""));
        if (!parseIntText(seq, n) || n < 1)
            n = 1;
        // A counter lost or set back (an index restored from elsewhere, one
        // edited by hand) would hand out the number of a group that has its
        // file, and the save would take that group's file.
        while (n < kLastNumber && nameTaken(iniFilePath + WindowGroupFileKey().nameFor(n)))
            ++n;
        resultPath_ = iniFilePath + WindowGroupFileKey().nameFor(n);
        // The number is used up now, also when the save is cancelled.
        index.writeString(kControl, kSeqNo, eightDigits(n + 1));
    }
    entries_.clear();
    for (const auto &kv : index.sectionValues(UserName)) {
        if (kv.first.compare(0, AppName.size(), AppName) != 0)
            continue;
        const std::string &v = kv.second;
        VQRIniEntry e;
        const size_t c1 = v.find(',');
        e.Name = v.substr(0, c1);
        if (c1 != std::string::npos) {
            const size_t c2 = v.find(',', c1 + 1);
            e.Date = v.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
            if (c2 != std::string::npos)
                e.Path = v.substr(c2 + 1);
        }
        entries_.push_back(std::move(e));
    }
}

void VQRIniModel::RowClicked(int row)
{
    if (row >= 0 && row < int(entries_.size()))
        EdFN = entries_[size_t(row)].Name;
}

void VQRIniModel::RowDoubleClicked(int row)
{
    if (row < 0 || row >= int(entries_.size()))
        return;
    RowClicked(row);
    BtSSClick();
}

void VQRIniModel::btClClick()
{
    resultPath_.clear();
    closed_ = true;
}

int VQRIniModel::findEntry(const std::string &name) const
{
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].Name == name)
            return int(i);
    return -1;
}

void VQRIniModel::BtSSClick()
{
    if (closed_)
        return;
    switch (ActionMode) {
    case TActionMode::aSave:
        save();
        break;
    case TActionMode::aOpen:
        open();
        break;
    case TActionMode::aDelete:
        remove();
        break;
    }
}

void VQRIniModel::save()
{
    const std::string name = trimText(EdFN);
    if (name.empty()) {
        MessageBox(MsgKind::Error, QString::fromUtf8("請輸入檔名!"), mbOK);
        return;
    }
    const int at = findEntry(name);
    if (at >= 0 && MessageBox(MsgKind::Warning, QString::fromUtf8("檔名已存在！是否覆蓋原檔案？"),
                              mbYes | mbNo) != mrYes)
        return;
    savedKey_ = AppName + name;
    savedValue_ = name + "," + SaveTimeText() + "," + resultPath_;
    replacedPath_ = at >= 0 ? entries_[size_t(at)].Path : std::string();
    closed_ = true;
}

bool VQRIniModel::CommitSave()
{
    if (savedKey_.empty())
        return false;
    // The new file is the old one's when the numbers began again.
    const std::string written = findExistingPath(resultPath_);
    const std::string replaced =
        replacedPath_.empty() ? std::string() : groupFile(replacedPath_, iniFilePath);
    if (!IniFile(indexPath()).writeString(UserName, savedKey_, savedValue_)) {
        if (written != replaced)
            removeGroupFile(written);
        cannotWriteIndex(indexPath());
        return false;
    }
    if (replaced != written)
        removeGroupFile(replaced);
    return true;
}

void VQRIniModel::open()
{
    const int at = findEntry(trimText(EdFN));
    if (at < 0) {
        MessageBox(MsgKind::Error, QString::fromUtf8("請輸入存在的檔名!"), mbOK);
        return;
    }
    resultPath_ = groupFile(entries_[size_t(at)].Path, iniFilePath);
    closed_ = true;
}

void VQRIniModel::remove()
{
    const std::string name = trimText(EdFN);
    const int at = findEntry(name);
    if (at < 0) {
        MessageBox(MsgKind::Error, QString::fromUtf8("請輸入存在的檔名!"), mbOK);
        return;
    }
    const std::string path = groupFile(entries_[size_t(at)].Path, iniFilePath);
    // The file goes only once the index no longer names it.
    if (!IniFile(indexPath()).deleteKey(UserName, AppName + name)) {
        cannotWriteIndex(indexPath());
        return;
    }
    removeGroupFile(path);
    entries_.clear();
    LoadIndex();
}

std::string VQRIniModel::SaveTimeText()
{
    const QDateTime now = Clock::now();
    const QTime t = now.time();
    int h12 = t.hour() % 12;
    if (h12 == 0)
        h12 = 12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %s %02d:%02d",
                  now.date().toString(QStringLiteral("yyyy/MM/dd")).toLatin1().constData(),
                  t.hour() < 12 ? "AM" : "PM", h12, t.minute());
    return buf;
}

} // namespace korz
