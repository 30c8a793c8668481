#pragma once
// Whether the user's profile (the files directly in his folder, which travel
// as the profile archive) holds changes the host has not confirmed. Every
// write into the user folder marks it (an ini file's write is told by the ini
// writer itself; the windows' own store at logout and close is judged by the
// folder's content). Only an upload the host confirmed clears the mark:
// forced logouts, failed or timed-out uploads and a program that ended
// without a logout keep it, and the next login of the same user keeps his
// folder rather than restore the host's older copy over it. The mark is kept
// per user in the upload folder ("<user folder>.changed"), beside the
// folder's content as it last agreed with the host ("<user folder>.synced":
// restored from the host's copy, or uploaded and confirmed), so that it
// outlives the program, and beside them the person the folder is of. A
// restore keeps what the folder holds and what the
// host's copy held apart (they differ by the log files a restore drops and
// the folder's own files it keeps): the record then holds both, one per
// line, the folder's first. Marks that cannot be read are damage: the folder
// is kept.
#include <functional>
#include <string>

namespace korz
{

// The logged-in user's mark; false at start.
extern bool ProfileChanged;
// Marks the user folder changed; true.
bool MarkProfileChanged();

class ProfileMark
{
  public:
    // A digest of what the profile archive would hold of Folder (its files'
    // names and bytes); empty when the folder holds no file or cannot be
    // read, damaged set then when a file of it cannot be read.
    static std::string Content(const std::string &Folder, bool *damaged = nullptr);

    // What a login finds of the user's folder.
    struct AtLogin {
        // Marked changes the host has not confirmed, or damaged marks over a
        // folder that holds files: the host's copy must not replace it.
        bool keep = false;
        // The marks, or a file of the folder, cannot be read: whether the
        // folder agrees with the host is not known.
        bool damaged = false;
        // The folder held files before the login put anything there.
        bool holdsFiles = false;
        // Its content when it last agreed with the host, and the host's
        // copy's content then; empty when it never did or that cannot be
        // read.
        std::string synced, hostSynced;
        // Its content now.
        std::string content;
        // Whether this folder ever agreed with a stored copy (or that cannot
        // be known): a folder that never did is a new dealer's, whatever it
        // holds.
        bool agreedOnce() const { return damaged || !synced.empty(); }
    };
    // The host's copy in the record of agreement when the host told it holds
    // none: the folder agreed once, and its content is the dealer's only copy.
    static const std::string NoHostCopy;
    // The login of the user whose folder this is. A mark over a folder that
    // holds no file, or just what it held when it last agreed with the host,
    // is no change and goes; a folder that holds other than it agreed with is
    // kept, marked or not (its mark could not be written). ProfileChanged
    // becomes that user's mark.
    static bool TakeAtLogin(const std::string &Folder, AtLogin *found = nullptr);
    // The folder was restored from the host's copy, whose content was
    // HostContent (ProfileRestore::HostContent): the two agree, and it holds
    // no change of its own any more.
    static void Restored(const std::string &Folder, const std::string &HostContent);
    // The host holds no copy of a folder that agreed with one it never
    // stored: the folder is marked, and its record says the host holds none,
    // so that a copy arriving from elsewhere before its upload is not taken
    // over it unseen.
    static void HostHoldsNone(const std::string &Folder);
    // The folder's Content and the host's copy's HostContent agreed (the
    // host stored the default profile restored into it); the mark stays.
    static void Agreed(const std::string &Folder, const std::string &Content,
                       const std::string &HostContent);

    // What an upload sends: the folder's content when it was packed, and the
    // marks made before.
    struct Packed {
        std::string folder, content;
        unsigned long marks = 0;
    };
    static Packed Packing(const std::string &Folder);
    // The host confirmed the upload of what was packed: the folder and the
    // host agree on that content, and the mark is cleared unless the profile
    // changed again since it was packed. The one place the mark is cleared
    // while the folder keeps its own changes.
    static void UploadConfirmed(const Packed &packed);

    // Whose folder it is: the number korzgw gave the person who last worked
    // in it (the login table's UserNumber), recorded beside the marks at every
    // login ("<user folder>.person"). None: no login of this version recorded
    // one. Damaged: a record that cannot be read or holds no number, which
    // names nobody.
    struct Person {
        enum Kind { None, Number, Damaged };
        Kind kind = None;
        std::string number;
    };
    static Person PersonOf(const std::string &Folder);
    // Records Number as the folder's person; false (said in the log) when it
    // cannot be written.
    static bool RecordPerson(const std::string &Folder, const std::string &Number);
    // Whether Text is a person's number as the login table gives it.
    static bool IsPersonNumber(const std::string &Text);
    // The folder was set aside as another person's: his marks and record of
    // agreement go with it, and it starts as a folder that never agreed.
    static void Forget(const std::string &Folder);

    // A file was written: a file directly in the logged-in user's folder
    // marks it (the ini writer tells every write here).
    static void Written(const std::string &path);

    // Runs Act under JudgedByContent and marks the logged-in user's folder
    // changed when Folder's content differs after it; whether it did. A
    // change is marked like any other: a program that dies before the host
    // confirmed it keeps it at the next login.
    static bool ChangedBy(const std::string &Folder, const std::function<void()> &Act);

    // While one lives, MarkProfileChanged marks nothing (the ini writer's
    // marks included); ChangedBy then judges by the folder's content.
    class JudgedByContent
    {
      public:
        JudgedByContent();
        ~JudgedByContent();
        JudgedByContent(const JudgedByContent &) = delete;
        JudgedByContent &operator=(const JudgedByContent &) = delete;
    };

  private:
    friend bool MarkProfileChanged();
    // The user's file of the upload folder with this ending; empty without one.
    static std::string userFile(const std::string &Folder, const char *ending);
    static void setMarked(const std::string &Folder, bool marked);
    static void writeSynced(const std::string &Folder, const std::string &content,
                            const std::string &hostContent);
    static unsigned long marks_;
    static int judgedByContent_;
};

} // namespace korz
