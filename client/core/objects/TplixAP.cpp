/*
 * Sets up the client's environment at start. The constructor picks the base folder, creates the
 * working folders, hooks profile-change marking to ini writes, stamps the session date and points
 * file dialogs at the exports folder. The destructor resets the dialog folder, the process-wide
 * FIX settings and the group name. The dealer and error lists are key=value lines sorted with a
 * comparison that folds ASCII case, and they are looked up by a linear scan on the part before
 * '='. The user folder, set after login, decides which exports folder is used.
 */
#include "core/objects/TplixAP.h"

#include "core/objects/TUserData.h"
#include "core/profile/ProfileMark.h"
#include "core/text/CoreText.h"
#include "core/text/HostRecord.h"

#include "platform/AppFolders.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/FileLookup.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace korz
{

TplixAP *plixAP = nullptr;
FixConnectionSettings FixSettings;
std::string CurrentGroupName;

namespace
{

unsigned char foldAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

// The string list's order: letter case of ASCII ignored, bytes otherwise.
bool lessText(const std::string &a, const std::string &b)
{
    // Only a-z is folded; every other byte, including bytes above 127, compares by its unsigned
    // value.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return foldAscii(static_cast<unsigned char>(x)) < foldAscii(static_cast<unsigned char>(y));
    });
}

bool sameText(const std::string &a, const std::string &b)
{
    // Equal length and neither less: a case-insensitive equality, e.g. "a001" equals "A001".
    return a.size() == b.size() && !lessText(a, b) && !lessText(b, a);
}

void sortList(std::vector<std::string> &list)
{
    // Stable, so lines that differ only in ASCII case keep their original order.
    std::stable_sort(list.begin(), list.end(), lessText);
}

// The value of the first line named key (key=value); empty when none.
std::string valueOf(const std::vector<std::string> &list, const std::string &key)
{
    for (const std::string &line : list) {
        const size_t eq = line.find('=');
        // Only the text before the first '=' is the key, so a value may itself contain '='.
        if (eq != std::string::npos && sameText(line.substr(0, eq), key))
            return line.substr(eq + 1);
    }
    return {};
}

// The file's lines, looked up in any letter case; false when unreadable.
bool readLines(const std::string &fileName, std::vector<std::string> &lines)
{
    const std::string path = findExistingPath(fileName);
    return !path.empty() && readTextLines(path, lines);
}

std::string parentOf(std::string dir)
{
    // Trailing slashes are dropped first, so "/a/bin/" gives "/a/"; a name with no slash gives
    // "./".
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    const size_t slash = dir.rfind('/');
    return slash == std::string::npos ? std::string("./") : dir.substr(0, slash + 1);
}

} // namespace

TplixAP::TplixAP() : TplixAP(AppFolders::current()) {}

TplixAP::TplixAP(const AppFolders &folders) : exeDir_(folders.programDir())
{
    // Without a data folder of its own the client keeps its folders beside
    // the program's folder, as it always did.
    const std::string data = folders.dataDir();
    // Equal folders mean there is no separate data folder. For example, a program in
    // "/opt/korz/bin/" gives the base "/opt/korz/".
    BaseDir = data == exeDir_ ? parentOf(exeDir_) : data;
    // A failure only clears foldersReady_; construction goes on.
    createFolders();
    // Every ini write into the user folder marks the profile changed.
    IniFile::setWriteObserver(&ProfileMark::Written);
    // Taken once here, in the client clock's "yyyymmdd" form.
    Today = Clock::yyyymmdd();
    // UserDir is still empty here, so dialogs start in "Exports/" itself until SetUserDir runs.
    setFileDialogFolder(GetExportsDir());
}

TplixAP::~TplixAP()
{
    // The dialog folder is cleared only if it is still the one this object set, so a folder set
    // elsewhere is left alone.
    if (fileDialogFolder() == GetExportsDir())
        setFileDialogFolder(std::string());
    FixSettings = FixConnectionSettings();
    CurrentGroupName.clear();
}

void TplixAP::createFolders()
{
    // The upload folder is made too: the profile is packed into it at logout.
    for (const char *name : {"SystemData/", "Reports/", "DownLoad/", "Log/", "Users/", "UpLoad/"}) {
        const std::string dir = BaseDir + name;
        // mkpath also succeeds when the folder already exists, so repeated starts pass; the path
        // goes through Qt's file-name encoding.
        if (QDir().mkpath(QFile::decodeName(dir.c_str())))
            continue;
        MessageBox(MsgKind::Error, QString::fromUtf8("無法建立檔案路徑！"));
        foldersReady_ = false;
        // Stops at the first failure: later folders are not attempted and only one error box
        // appears.
        return;
    }
}

void TplixAP::LoadBrokerList(const std::string &fileName)
{
    std::vector<std::string> lines;
    // An unreadable file returns before the clear, so the old list is kept.
    if (!readLines(fileName, lines))
        return;
    BrokerList.clear();
    for (const std::string &line : lines) {
        if (trimText(line).empty())
            continue;
        // The code is bytes 1-4 and the name bytes 5-20, trimmed, e.g. "A001Alpha Bank   " becomes
        // "A001=Alpha Bank".
        const std::string code = line.substr(0, 4);
        const std::string name = line.size() > 4 ? line.substr(4, 16) : std::string();
        BrokerList.push_back(code + "=" + trimText(name));
    }
    sortList(BrokerList);
}

std::string TplixAP::GetBrokerName(const std::string &code) const
{
    // "XXXX" is masked before the list is consulted.
    if (code == "XXXX")
        return "****";
    const std::string name = valueOf(BrokerList, code);
    return name.empty() ? code : name;
}

bool TplixAP::LoadErrMsg(const std::string &fileName)
{
    std::vector<std::string> lines;
    const bool read = readLines(fileName, lines);
    // The built-in rows are appended whether or not the file was read, so they are present in both
    // cases.
    ErrMsgList = read ? lines : std::vector<std::string>();
    // If the file holds one of these keys too, both lines stay; valueOf returns whichever sorts
    // first.
    for (const char *row : {"0001=檔案無資料", "05420001=報表資料為空檔",
                            "05210001=使用者檔案為空檔", "05210002=無權限取得使用者設定檔"})
        ErrMsgList.push_back(big5(row));
    sortList(ErrMsgList);
    return read;
}

std::string TplixAP::GetErrMsg(const std::string &funCode, const std::string &errorCode) const
{
    // Example: funCode "0542" and errorCode "0001" try "05420001", then "0001", and otherwise
    // return "05420001".
    std::string text = valueOf(ErrMsgList, funCode + errorCode);
    if (!text.empty())
        return text;
    text = valueOf(ErrMsgList, errorCode);
    if (!text.empty())
        return text;
    return funCode + errorCode;
}

std::string TplixAP::GetMsgName(const std::string &rec)
{
    return HostRecord::MsgName(rec);
}

void TplixAP::SetUserDir()
{
    // Without UserData the folder is empty, and exports fall back to "Exports/".
    UserDir = UserData ? UserData->GetUserDir() : std::string();
    setFileDialogFolder(GetExportsDir());
}

std::string TplixAP::GetExportsDir() const
{
    const std::string name = FolderName(UserDir);
    // For example, UserDir ".../Users/dealer1/" gives BaseDir + "Exports/dealer1/".
    return BaseDir + "Exports/" + (name.empty() ? std::string() : name + "/");
}

std::string TplixAP::FolderName(std::string folder)
{
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    // With no slash, npos + 1 wraps to 0 and the whole string is returned; "/" alone becomes
    // empty.
    return folder.substr(folder.find_last_of('/') + 1);
}

} // namespace korz
