#pragma once
// The login reply and what follows it: the client's clock set to the host's,
// received records held back while the user's profile, the announcements and
// the base data come down the file channel, the base data unpacked and loaded,
// the held records released; the main window's own file completions, the
// announcement file and the user's profile archive.
#include "core/profile/ProfileTrip.h"

#include <string>

namespace korz
{

class LoginSession;

class LoginSetup
{
  public:
    // The FormID key of the default profile's upload for a new user: no
    // window can hold it and it is not the main window's, so its completion
    // is neither taken for the profile download nor handed to a window.
    static constexpr const char *DefaultProfileKey = "UPLD";
    // The profile download's status when the file server holds no profile for
    // the user (its F12 answer "0002"): the one failure that means a new user.
    static constexpr int NoProfileStatus = ProfileTrip::NoProfileStatus;

    explicit LoginSetup(LoginSession &session);

    void HandleLoginReply(const std::string &Rec);
    // Date "yyyymmdd", time "hhmmss"; false when they make no time.
    bool SetClockFromHost(const std::string &Date, const std::string &Time);
    void ShowVersionMismatch(const std::string &Rec);
    void AfterLogin();
    void HandleFileDone(const std::string &Text);
    // The completion of the default profile's upload (key DefaultProfileKey).
    void DefaultProfileDone(const std::string &Text);

    // Status 0 or less is success.
    void ProcessBaseData(int Status);
    void ProcessBulletin(int Status);
    void ProcessUserProfile(int Status);
    // The login table has named the person (UserData's UserNumber): a
    // profile download that waited for him is restored now, before anything
    // reads the user folder.
    void PersonRead();
    bool UnpackBaseData(const std::string &ArchivePath);
    void RemoveOldLogsOnLogin();

    void RequestUserProfile();
    void RequestBulletin();
    void RequestBaseData();
    void RequestKeepAliveFile();
    void RequestLoginTable();
    void RequestUserQuota();
    void RequestDailyTrades();

    // The two timers' ticks: nothing while nobody is logged in.
    void Timer999Timer();
    void tmrDailyTradeTimer();

  private:
    // The base data is handled: a profile download that waited for it (and
    // for the person) is restored once both are there; from then on profile
    // completions are handled as they come.
    void ProcessHeldProfile();
    void TakeHeldProfile();

    LoginSession &s_;
};

} // namespace korz
