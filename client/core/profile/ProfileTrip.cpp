#include "core/profile/ProfileTrip.h"

#include "core/objects/TplixAP.h"
#include "core/profile/FolderCleanup.h"
#include "core/profile/ProfileRestore.h"
#include "platform/AppLog.h"
#include "platform/ArchiveFiles.h"
#include "platform/Big5Text.h"
#include "platform/ClientFileWrites.h"
#include "platform/ClientFiles.h"
#include "platform/MessageBox.h"

#include <sys/stat.h>
#include <unistd.h>

namespace korz
{
namespace
{

bool exists(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// From's bytes whole in To's place; false (and To as it was) when From
// cannot be read or To written.
bool copyWhole(const std::string &from, const std::string &to)
{
    std::string bytes;
    return ClientFiles::readFile(from, bytes) == ClientFiles::Read::Ok &&
           ClientFiles::writeAtomically(ClientFiles::Written::ProfileDefault, to, bytes);
}

} // namespace

ProfilePlaces ProfileTrip::Places()
{
    if (!plixAP)
        return {};
    return {plixAP->UserDir, plixAP->GetDownLoadDir() + "UserProfile.tar.gz",
            plixAP->GetUpLoadDir() + "UserProfile.tar.gz", plixAP->GetSystemDataDir(),
            plixAP->GetExportsDir()};
}

void ProfileTrip::Tell(const std::string &Text)
{
    appLog(Text, 1);
    MessageBox(MsgKind::Information, fromBig5(Text));
}

void ProfileTrip::LoggingIn(const ProfilePlaces &Places)
{
    places_ = Places;
    person_.clear();
    weighed_ = false;
    othersKept_ = false;
    defaultUploading_ = false;
    defaultContent_.clear();
    defaultHost_.clear();
    at_ = ProfileMark::AtLogin();
    keep_ = false;
    notRestored_ = false;
    const std::string &user = places_.Folder;
    stranded_.clear();
    if (ProfileRestore::TakeBackInterrupted(user)) {
        appLog(big5("使用者設定檔已放回 ") + user + big5("：中斷的還原將它留在旁邊"), 1);
    } else if (!(stranded_ = ProfileRestore::LeftBeside(user)).empty()) {
        // Neither restored over nor sent: the folder is only that copy.
        notRestored_ = true;
        Tell(big5("使用者設定檔留在 ") + stranded_ + big5("，無法放回 ") + user +
             big5("：本次登入不還原也不上傳使用者設定檔"));
        return;
    }
    // What a restore killed half-way left beside the folder goes.
    ProfileRestore::RemoveLeftovers(user);
    keep_ = !user.empty() && ProfileMark::TakeAtLogin(user, &at_);
    if (user.empty() || !FolderCleanup::MakeFolder(user))
        appLog(big5("無法建立 Users 目錄"), 1);
}

std::string ProfileTrip::keptText() const
{
    return big5("保留本機的使用者設定檔：本機的變更尚未上傳主機");
}

bool ProfileTrip::Downloaded(int Status, const std::string &Person)
{
    person_ = ProfileMark::IsPersonNumber(Person) ? Person : std::string();
    if (person_.empty())
        appLog(big5("登入資料檔沒有使用者編號：不記錄使用者目錄屬於何人"), 1);
    weighed_ = true;
    defaultUploading_ = downloaded(Status);
    return defaultUploading_;
}

void ProfileTrip::DefaultUploaded(int Status)
{
    if (!defaultUploading_)
        return;
    defaultUploading_ = false;
    if (Status <= 0) {
        // The folder, as the default profile was restored into it, agrees
        // with the copy korzgw now holds as the dealer's.
        ProfileMark::Agreed(places_.Folder, defaultContent_, defaultHost_);
        return;
    }
    // Still the dealer's only copy: it goes up at the next logout.
    appLog(big5("預設的使用者設定檔未存入主機[") + std::to_string(Status) +
               big5("]：登出時上傳本機的設定檔"),
           1);
    MarkProfileChanged();
}

void ProfileTrip::groupIniWhenMissing()
{
    const std::string &user = places_.Folder;
    if (!exists(user + "Group.ini")) {
        FolderCleanup::MakeFolder(user);
        copyWhole(places_.Defaults + "Group.ini", user + "Group.ini");
    }
}

bool ProfileTrip::downloaded(int Status)
{
    const std::string &user = places_.Folder;
    if (!stranded_.empty())
        return false;
    if (user.empty()) {
        // No folder could be derived safely from the user ID: touch nothing.
        appLog(big5("無法建立 Users 目錄"), 1);
        return false;
    }
    if (!person_.empty()) {
        // A folder is the person's who last worked in it. One whose record
        // cannot be read names nobody: it is not taken as his either.
        const ProfileMark::Person was = ProfileMark::PersonOf(user);
        if (was.kind == ProfileMark::Person::Damaged ||
            (was.kind == ProfileMark::Person::Number && was.number != person_))
            return anotherPersons(Status);
    }
    // His folder, or one no login of this version recorded (judged by its
    // marks): from now on his.
    const bool up = byMarks(Status);
    if (!person_.empty())
        ProfileMark::RecordPerson(user, person_);
    return up;
}

bool ProfileTrip::anotherPersons(int Status)
{
    const std::string &user = places_.Folder, &archive = places_.Archive;
    // His copy, the default profile when korzgw holds none, or nothing when
    // neither can be had: the folder is set aside whole all the same, so
    // that nothing of it is used, sent or replaced unseen.
    enum class Taken { His, Default, Nothing } taken = Taken::Nothing;
    const bool holds = at_.holdsFiles;
    std::string at, hostContent;
    bool swapped = false;
    {
        ProfileRestore restore(user);
        if (Status <= 0) {
            if (restore.Stage(archive))
                taken = Taken::His;
            else
                appLog(restore.error(), 0);
        } else if (Status == NoProfileStatus) {
            if (copyWhole(places_.Defaults + "UserProfile.tar.gz", archive) &&
                restore.Stage(archive)) {
                taken = Taken::Default;
                appLog(big5("新使用者 由預設檔案更新使用者設定檔"), 0);
            } else {
                ::unlink(archive.c_str());
                appLog(restore.error(), 0);
            }
        }
        if (taken != Taken::Nothing || restore.StageEmpty()) {
            hostContent = restore.HostContent();
            swapped = holds ? !(at = restore.SwapInSettingFolderAside(places_.Exports)).empty()
                            : restore.SwapIn(false);
        }
        if (!swapped)
            appLog(restore.error(), 0);
    }
    if (!swapped) {
        // Still that person's: neither restored over nor sent, and set aside
        // at the next login.
        notRestored_ = othersKept_ = true;
        Tell(big5("本機的使用者設定檔屬於此使用者 ID 的前一位使用者，無法另存：保留於 ") + user +
             big5("，本次登入不還原也不上傳使用者設定檔"));
        return false;
    }
    // His marks went with his folder.
    ProfileMark::Forget(user);
    keep_ = false;
    groupIniWhenMissing();
    ProfileMark::RecordPerson(user, person_);
    switch (taken) {
    case Taken::His:
        ProfileMark::Restored(user, hostContent);
        appLog(big5("還原使用者設定檔"), 0);
        if (holds)
            Tell(big5("本機的使用者設定檔屬於此使用者 ID 的前一位使用者：採用主機的設定檔，"
                      "本機原有的使用者設定檔另存於 ") +
                 at);
        return false;
    case Taken::Default:
        // Agreed with no stored copy until korzgw confirms the default's upload.
        ProfileMark::Restored(user, ProfileMark::NoHostCopy);
        defaultContent_ = ProfileMark::Content(user);
        defaultHost_ = hostContent;
        appLog(big5("還原使用者設定檔"), 0);
        if (holds)
            Tell(big5("主機沒有此使用者的設定檔：採用預設的使用者設定檔，本機原有的使用者設定檔另"
                      "存於 ") +
                 at);
        return true;
    case Taken::Nothing:
        break;
    }
    // A new folder for him that never agreed with korzgw's copy: it does not
    // go up, and the next login weighs it.
    notRestored_ = true;
    appLog(big5("無法取得主機的使用者設定檔[") + std::to_string(Status) +
               big5("]，本次登入不上傳使用者設定檔"),
           1);
    if (holds)
        Tell(big5("本機的使用者設定檔屬於此使用者 ID 的前一位使用者，另存於 ") + at +
             big5("；無法取得主機的使用者設定檔，本次登入不上傳使用者設定檔"));
    return false;
}

bool ProfileTrip::byMarks(int Status)
{
    const std::string &user = places_.Folder;
    groupIniWhenMissing();
    if (Status == NoProfileStatus)
        return noneStored();
    if (Status > 0) {
        // A failed transfer says nothing of the host's copy, which may hold
        // what the dealer confirmed elsewhere since: neither the default
        // profile nor an upload goes over it. His changes stay marked.
        notRestored_ = true;
        appLog(keep_ ? keptText()
                     : big5("無法下載使用者設定檔[") + std::to_string(Status) +
                           big5("]，保留本機設定檔，不上傳"),
               keep_ ? 0 : 1);
        return false;
    }
    if (keep_) {
        reconcile();
        return false;
    }
    appLog("UserProfilePath=" + user, 0);
    if (restoreTelling(places_.Archive))
        appLog(big5("還原使用者設定檔"), 0);
    return false;
}

bool ProfileTrip::noneStored()
{
    const std::string &user = places_.Folder;
    if (!at_.damaged && at_.hostSynced == ProfileMark::NoHostCopy && at_.holdsFiles) {
        // The folder agreed only with a copy korzgw never stored (its
        // default profile, whose upload failed): still his only copy, it
        // goes up as his profile at the logout.
        appLog(big5("保留本機的使用者設定檔：主機沒有此使用者的設定檔，登出時上傳本機的設定檔"), 0);
        ProfileMark::HostHoldsNone(user);
        return false;
    }
    // korzgw holds none for a folder that agreed with its stored copy: the
    // user was removed and his ID given to another person (or korzgw lost
    // it), and the folder is not taken as the new person's. A new dealer's
    // own changes made before are set aside the same way. Either way nothing
    // of the folder stays behind: the default profile becomes his, whole.
    const bool aside = (at_.agreedOnce() && at_.holdsFiles) || keep_;
    const std::string &archive = places_.Archive;
    if (!copyWhole(places_.Defaults + "UserProfile.tar.gz", archive))
        ::unlink(archive.c_str());
    appLog(big5("新使用者 由預設檔案更新使用者設定檔"), 0);
    if (!exists(archive)) {
        MessageBox(MsgKind::Information, QString::fromUtf8("壓縮檔案不存在！"));
        return false;
    }
    std::string at;
    bool swapped = false;
    {
        ProfileRestore restore(user);
        if (restore.Stage(archive))
            swapped = aside ? !(at = restore.SwapInSettingFolderAside(places_.Exports)).empty()
                            : restore.SwapIn(true);
        if (!swapped) {
            appLog(restore.error(), 0);
        } else {
            defaultHost_ = restore.HostContent();
        }
    }
    if (!swapped) {
        // Neither taken as his nor sent: the next login tries again.
        notRestored_ = true;
        Tell(big5("無法採用預設的使用者設定檔：保留本機的設定檔 ") + user +
             big5("，本次登入不上傳使用者設定檔"));
        return false;
    }
    groupIniWhenMissing();
    // Agreed with no stored copy until korzgw confirms the default's upload.
    ProfileMark::Restored(user, ProfileMark::NoHostCopy);
    defaultContent_ = ProfileMark::Content(user);
    appLog(big5("還原使用者設定檔"), 0);
    if (aside)
        Tell((at_.agreedOnce() ? big5("主機沒有此使用者的設定檔：採用預設的使用者設定檔，本機原有的"
                                      "使用者設定檔另存於 ")
                               : big5("新使用者：採用預設的使用者設定檔，本機的設定檔另存於 ")) +
             at);
    return true;
}

void ProfileTrip::reconcile()
{
    const std::string &user = places_.Folder;
    std::string aside, hostAside, error;
    bool swapped = false;
    {
        ProfileRestore host(user);
        if (!host.Stage(places_.Archive)) {
            appLog(host.error(), 0);
            Tell(big5("無法還原主機的使用者設定檔，保留本機的設定檔 ") + user +
                 big5("；下次登出時它將取代主機的設定檔"));
            return;
        }
        if (host.HostContent() == ProfileMark::Content(user)) {
            // The host took the folder's last upload after all.
            ProfileMark::Restored(user, host.HostContent());
            appLog(big5("保留本機的使用者設定檔：主機的設定檔與本機相同"), 0);
            return;
        }
        // Whether the host's copy changed since the folder last agreed with
        // it is not known when their agreement cannot be read or was never
        // kept.
        const bool unknown = at_.damaged || at_.hostSynced.empty();
        if (!unknown && host.HostContent() == at_.hostSynced) {
            // The host's copy is the one the folder last agreed with: the
            // folder's changes are newer.
            appLog(keptText(), 0);
            return;
        }
        // Both changed since they last agreed: neither goes over the other
        // unseen. The host's copy, which the dealer confirmed at a logout
        // elsewhere and his other folders restore, becomes the folder's
        // whole; this folder is set aside whole, on the machine it was
        // changed on.
        if (!unknown) {
            aside = host.SwapInSettingFolderAside(places_.Exports);
            if (!aside.empty()) {
                host.Done();
                groupIniWhenMissing();
                ProfileMark::Restored(user, host.HostContent());
                swapped = true;
            } else {
                appLog(host.error(), 0);
            }
        }
        // A folder whose agreement with the host is not known is kept (its
        // marks say it holds changes of its own): then the host's copy is
        // what is set aside, before the logout sends the folder over it.
        if (!swapped) {
            hostAside = host.SetStagedAside(places_.Exports);
            error = host.error();
        }
    }
    if (swapped) {
        appLog(big5("還原使用者設定檔"), 0);
        Tell(big5("本機與主機的使用者設定檔都已變更：採用主機的設定檔，本機的設定檔另存於 ") +
             aside);
        return;
    }
    if (!error.empty())
        appLog(error, 0);
    Tell(big5("保留本機的使用者設定檔，主機的設定檔另存於 ") + hostAside);
}

bool ProfileTrip::restoreTelling(const std::string &Archive)
{
    const std::string &user = places_.Folder;
    if (!exists(Archive)) {
        MessageBox(MsgKind::Information, QString::fromUtf8("壓縮檔案不存在！"));
        return false;
    }
    appLog(big5("開始解壓縮檔案 ->") + Archive, 0);
    std::string aside, error;
    {
        ProfileRestore restore(user);
        if (!restore.Stage(Archive)) {
            appLog(restore.error(), 0);
            appLog(big5("主：無法還原壓縮檔案 UserProfile.tar.gz"), 0);
            Tell(big5("無法還原主機的使用者設定檔，保留本機的設定檔 ") + user +
                 big5("；下次登出時它將取代主機的設定檔"));
            return false;
        }
        appLog(big5("解壓縮完成 ") + std::to_string(restore.Files()), 0);
        // A folder that agreed with a stored copy and holds no change of its
        // own takes the host's copy whole: a file it lacks was dropped since
        // (a window group deleted elsewhere), or is another person's. A
        // folder that never agreed keeps its own files, as an unpacking over
        // it did.
        if (restore.SwapIn(at_.synced.empty())) {
            restore.Done();
            groupIniWhenMissing();
            ProfileMark::Restored(user, restore.HostContent());
            return true;
        }
        appLog(restore.error(), 0);
        appLog(big5("主：無法還原壓縮檔案 UserProfile.tar.gz"), 0);
        // The host's copy, whole, is kept where he can take it back before
        // his logout sends the folder over it.
        aside = restore.SetStagedAside(places_.Exports);
        error = restore.error();
    }
    if (!error.empty())
        appLog(error, 0);
    Tell(big5("無法還原主機的使用者設定檔，保留本機的設定檔 ") + user +
         big5("，主機的設定檔另存於 ") + aside);
    return false;
}

bool ProfileTrip::UploadAtLogout()
{
    return !heldBack();
}

bool ProfileTrip::UploadAtClose(bool Marked, bool Stored)
{
    return (Marked || Stored) && !heldBack();
}

bool ProfileTrip::heldBack()
{
    if (!weighed_) {
        // The login never weighed the folder against korzgw's copy and the
        // person (its download or login table never came): it is as the
        // login found it, its changes still marked.
        appLog(big5("未上傳使用者設定檔：登入未完成，未比對主機的設定檔"), 0);
        return true;
    }
    if (!notRestored_)
        return false;
    if (othersKept_) {
        Tell(big5("本機的使用者設定檔屬於此使用者 ID 的前一位使用者，未上傳：保留於 ") +
             places_.Folder);
        return true;
    }
    // The folder was never compared with the host's copy, which may hold what
    // the dealer confirmed elsewhere since: sent, it would replace it unseen.
    // His own changes stay marked here, and the next login that brings the
    // host's copy weighs the two.
    if (!ProfileChanged) {
        appLog(big5("未上傳使用者設定檔：登入時無法下載，且本機未變更"), 0);
        return true;
    }
    Tell(big5("登入時無法下載主機的使用者設定檔：本機的變更保留於 ") + places_.Folder +
         big5("，未上傳；下次登入時與主機的設定檔比對"));
    return true;
}

ProfileTrip::Upload ProfileTrip::Pack()
{
    const std::string &folder = places_.Folder, &archive = places_.Upload;
    Upload sent{ProfileMark::Packing(folder), std::string(), 0};
    if (archive.empty())
        return sent;
    // No archive at all rather than an old one or a truncated one.
    ::unlink(archive.c_str());
    std::string error;
    const int files = folder.empty() ? -1 : ArchiveFiles::CreateTar(archive, folder, &error);
    if (files < 0) {
        appLog("MakeUserProfile Error", 1);
        if (!error.empty())
            appLog(error, 0);
        return sent;
    }
    appLog("MakeUserProfile=" + std::to_string(files), 0);
    struct stat st;
    sent.archive = archive;
    sent.bytes = ::lstat(archive.c_str(), &st) == 0 ? st.st_size : 0;
    return sent;
}

void ProfileTrip::UploadEnded(const Upload &Sent, bool Answered, int Status)
{
    const ProfileMark::Packed &Packed = Sent.packed;
    if (Answered && Status <= 0) {
        ProfileMark::UploadConfirmed(Packed);
        appLog(big5("完成更新使用者設定檔 UserProfile.tar.gz "), 0);
        return;
    }
    appLog(big5("無法更新使用者設定檔 UserProfile.tar.gz "), 1);
    // What the windows stored at closing is a change too: the next close
    // tries again, and the next login keeps the folder.
    MarkProfileChanged();
    // A refusal says no why; past what the host stores, the size is the
    // likely one, and window groups (which have no bound) what makes it grow.
    const std::string tooLarge =
        Answered && Sent.bytes > HostProfileBytes
            ? big5("：壓縮檔 ") + std::to_string(Sent.bytes) +
                  big5(" 位元組，超過主機保存的 1 MB，請刪除不再使用的視窗組合（輔助功能 > 視窗 > "
                       "刪除視窗組合）")
            : std::string();
    Tell(big5("使用者設定檔未存入主機") +
         (Answered ? "[" + std::to_string(Status) + "]" : std::string()) + tooLarge +
         big5("：本機的設定檔 ") + Packed.folder + big5(" 保留，下次登出時再上傳"));
}

} // namespace korz
