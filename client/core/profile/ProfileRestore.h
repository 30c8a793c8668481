#pragma once
// The host's copy of the user's profile brought into his folder all or
// nothing: the archive is unpacked into a fresh folder beside the user
// folder and checked there, and only a whole copy takes the folder's place,
// by one rename. Whatever fails (an archive whose member cannot be unpacked,
// a full disk, a copy that holds no file) leaves the folder exactly as it
// was. A copy that must not replace the folder, or a folder that must not be
// replaced unseen, is set aside whole in the dealer's folder for files.
#include <functional>
#include <string>

namespace korz
{

class ProfileRestore
{
  public:
    // Folder: the user folder ("/" at its end).
    explicit ProfileRestore(std::string Folder);
    // Removes what is left of the staged copy.
    ~ProfileRestore();
    ProfileRestore(const ProfileRestore &) = delete;
    ProfileRestore &operator=(const ProfileRestore &) = delete;

    // Unpacks the archive into a fresh folder beside the user folder and
    // checks it: unpacked whole, at least one file, every file readable.
    // False (error() says why) with nothing changed.
    bool Stage(const std::string &Archive);
    // A fresh empty folder beside the user folder, staged to take its place:
    // another person's folder goes whole when this person's copy cannot be
    // had. False (error()) with nothing changed.
    bool StageEmpty();
    // The staged copy's content as the host sent it (ProfileMark::Content),
    // and the number of files unpacked.
    const std::string &HostContent() const { return hostContent_; }
    int Files() const { return files_; }

    // The staged copy takes the user folder's place. With KeepOwnFiles the
    // folder's own files the copy lacks stay in it, as an unpacking over the
    // folder left them; sub-folders and files whose names end in "log" go.
    // False (error()) with the folder exactly as it was.
    bool SwapIn(bool KeepOwnFiles);
    // What is left of the staged copy (after a swap, the folder it replaced)
    // goes now, before the dealer is told.
    void Done();

    // Moves the staged copy whole into a new folder in Where (the dealer's
    // folder for files); its path. Where Where cannot take it (error()), it
    // is kept whole beside the user folder ("<folder>.UserProfile-host-
    // <date>-<time>"), never removed by a restore; that path.
    std::string SetStagedAside(const std::string &Where);
    // Copies the user folder's files whole into a new folder in Where; its
    // path, empty (error()) when they could not all be copied.
    std::string SetFolderAside(const std::string &Where);
    // The folder set aside, then the staged copy swapped in whole, nothing of
    // the folder left in it: the copy's path; empty (error()) with the folder
    // as it was and no copy of it left.
    std::string SwapInSettingFolderAside(const std::string &Where);

    const std::string &error() const { return error_; }

    // A restore that ended between the two renames of a swap left the user
    // folder only as its old copy beside it: that copy goes back in place
    // (before the folder is judged or made). True when it did.
    static bool TakeBackInterrupted(const std::string &Folder);
    // That old copy when it is still beside a folder that is gone (it could
    // not be put back); empty when there is none.
    static std::string LeftBeside(const std::string &Folder);
    // Removes what a restore that never ended left beside the folder: its
    // staged copy, and the folder it replaced when the folder is there.
    static void RemoveLeftovers(const std::string &Folder);

    // Every rename of a restore goes through this call (from, to, renameat2's
    // flags) when one is set: a test fails one, or ends the program between
    // two. The previous one.
    using RenameCall =
        std::function<int(const std::string &from, const std::string &to, unsigned flags)>;
    static RenameCall SetRenameCall(RenameCall call);

  private:
    // The fresh folder beside the user folder, what an earlier stage left
    // removed first.
    bool stageFolder();
    std::string newAsideFolder(const std::string &Where, const char *whose);
    // A new empty folder "<Named>-<date>-<time>" ("-2", "-3"... after it when
    // taken); empty when none could be made.
    static std::string newFolder(const std::string &Named);

    std::string folder_; // without "/" at its end
    std::string staged_; // the fresh folder beside it; empty when none
    std::string hostContent_;
    int files_ = 0;
    std::string error_;
};

} // namespace korz
