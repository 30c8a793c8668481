#pragma once
// The dealer's profile round trip: his folder goes to the host as the profile
// archive at logout and comes back at login. Its inputs are the folder, its
// marks (ProfileMark), the host's answers and the clock (the names of copies
// set aside); its outputs are what is restored, uploaded, set aside and told.
// The main window holds one for the session: the login and the logout only
// carry the host's answers here and do what it says. Whatever the dealer is
// not shown on screen he is told in a box, once, with the folder's path, and
// the message log keeps the line.
#include "core/profile/ProfileMark.h"

#include <string>

namespace korz
{

// Where the round trip reads and writes.
struct ProfilePlaces {
    std::string Folder;   // the user folder, "/" at its end
    std::string Archive;  // the profile archive as it comes down
    std::string Upload;   // the profile archive as the logout packs it to go up
    std::string Defaults; // the system data folder: Group.ini and the default profile
    std::string Exports;  // the dealer's folder for files: copies set aside
};

class ProfileTrip
{
  public:
    virtual ~ProfileTrip() = default;

    // The download's status when the host holds no profile for the user (its
    // F12 answer "0002"); 0 or less is a copy sent; any other a failure.
    static constexpr int NoProfileStatus = 122;
    // The largest profile archive the host is known to store (korzgw's 1 MB).
    static constexpr long long HostProfileBytes = 1 << 20;

    // The logged-in user's places, as the environment (plixAP) names them;
    // none without one.
    static ProfilePlaces Places();

    // The login, before the download is asked for: a restore that ended
    // half-way is taken back, the marks are read and the folder is made.
    void LoggingIn(const ProfilePlaces &Places);

    // The host's answer to the download, its copy at the places' Archive, and
    // the number korzgw gave the person logging in (the login table's
    // UserNumber; empty when it gives none). A folder recorded for another
    // person is set aside whole before anything of it is used, and his copy
    // (or the default) taken; the folder is then recorded as his. True when
    // the default profile, now at Archive, must go up as the new dealer's.
    bool Downloaded(int Status, const std::string &Person);
    // The host's answer to the default profile's upload that Downloaded asked
    // for (Status 0 or less: stored); under way until it comes.
    void DefaultUploaded(int Status);
    bool DefaultUploading() const { return defaultUploading_; }
    // Whether this login has weighed the folder (its download and the person
    // came); until then nothing of the folder is used or sent.
    bool Weighed() const { return weighed_; }

    // The login could not fill the folder from the host's copy: it goes up
    // only with the dealer's own changes.
    bool NotRestored() const { return notRestored_; }
    const ProfileMark::AtLogin &AtLogin() const { return at_; }
    // The folder holds changes the host has not confirmed.
    bool KeepsLocal() const { return keep_; }
    const std::string &Folder() const { return places_.Folder; }

    // What a logout packed to go up: the folder's content and marks then, and
    // the archive (empty when nothing could be packed) with its size.
    struct Upload {
        ProfileMark::Packed packed;
        std::string archive;
        long long bytes = 0;
    };

    // The logout's steps (virtual: the logout's tests script them). Whether
    // the folder goes up at a logout, and at the program's close (Marked: the
    // mark before the windows stored theirs; Stored: their store changed the
    // folder). Never after a login that could not download the host's copy
    // (NotRestored).
    virtual bool UploadAtLogout();
    virtual bool UploadAtClose(bool Marked, bool Stored);
    // Packs the folder into the places' Upload; no archive there when it could
    // not be packed whole.
    virtual Upload Pack();
    // The host's answer to the upload (Status 0 or less: stored; above:
    // refused; Answered false: none came, or nothing was packed). What was not
    // stored stays marked for the next logout and the dealer is told.
    virtual void UploadEnded(const Upload &Sent, bool Answered, int Status);

    // A box and a level-1 line of the message log (Big5).
    static void Tell(const std::string &Text);

  private:
    bool downloaded(int Status);
    // Another person's folder (or one whose record names nobody): set aside.
    bool anotherPersons(int Status);
    // The folder judged by its marks: his, or made before folders recorded
    // their person.
    bool byMarks(int Status);
    // The default Group.ini in a folder that lacks one.
    void groupIniWhenMissing();
    // After a login that could not download the host's copy the folder never
    // goes up; its own changes are told to stay here.
    bool heldBack();
    bool noneStored();
    void reconcile();
    // The host's copy at Archive, staged, set aside or swapped in; what the
    // dealer must know is told.
    bool restoreTelling(const std::string &Archive);
    std::string keptText() const;

    ProfilePlaces places_;
    ProfileMark::AtLogin at_;
    // The folder's old copy a restore cut short left beside it, when it could
    // not be put back: this login touches nothing of the profile.
    std::string stranded_;
    bool keep_ = false;
    bool notRestored_ = false;
    // The person the login table names; whether the download was weighed
    // (a round trip no login began holds nothing back); whether the folder
    // stayed another person's because it could not be set aside.
    std::string person_;
    bool weighed_ = true;
    bool othersKept_ = false;
    bool defaultUploading_ = false;
    // The folder's content as the default profile was restored into it, and
    // the default profile's, for when korzgw stores its upload.
    std::string defaultContent_, defaultHost_;
};

} // namespace korz
