#pragma once
// Whether the user's profile (the files directly in his folder, which travel
// as the profile archive) holds changes the host has not confirmed. Only an
// upload the host confirmed clears the mark: forced logouts, failed or
// timed-out uploads and a program that ended without a logout keep it, and
// the next login of the same user keeps his folder rather than restore the
// host's older copy over it. The mark is kept per user in the upload folder
// ("<user folder>.changed"), beside the folder's content as it last agreed
// with the host ("<user folder>.synced": restored from the host's copy, or
// uploaded and confirmed), so that it outlives the program.
#include <string>

namespace korz
{

// The logged-in user's mark; false at start.
extern bool ProfileChanged;
// Every window that changes a file of the user folder calls it; true.
bool MarkProfileChanged();

class ProfileMark
{
  public:
    // A digest of what the profile archive would hold of Folder (its files'
    // names and bytes); empty when the folder holds no file or cannot be read.
    static std::string Content(const std::string &Folder);

    // The login of the user whose folder this is: whether the folder holds
    // marked changes the host has not confirmed, which the host's copy must
    // then not replace. A mark over a folder that holds no file, or just what
    // it held when it last agreed with the host, is no change and goes.
    // ProfileChanged becomes that user's mark.
    static bool TakeAtLogin(const std::string &Folder);
    // The folder was restored from the host's copy: the two agree.
    static void Restored(const std::string &Folder);

    // What an upload sends: the folder's content when it was packed, and the
    // marks made before.
    struct Packed {
        std::string folder, content;
        unsigned long marks = 0;
    };
    static Packed Packing(const std::string &Folder);
    // The host confirmed the upload of what was packed: the folder and the
    // host agree on that content, and the mark is cleared unless the profile
    // changed again since it was packed. The one place the mark is cleared.
    static void UploadConfirmed(const Packed &packed);

    // While one lives, marks do not count: what the open windows store at
    // closing is judged by comparing the folder's content instead.
    class Unmarked
    {
      public:
        Unmarked();
        ~Unmarked();
        Unmarked(const Unmarked &) = delete;
        Unmarked &operator=(const Unmarked &) = delete;
    };

  private:
    friend bool MarkProfileChanged();
    // The user's file of the upload folder with this ending; empty without one.
    static std::string userFile(const std::string &Folder, const char *ending);
    static void setMarked(const std::string &Folder, bool marked);
    static void writeSynced(const std::string &Folder, const std::string &content);
    static unsigned long marks_;
    static int unmarked_;
};

} // namespace korz
