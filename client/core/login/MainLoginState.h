#pragma once
// The main window's login state that the login set-up, the login table and
// the record dispatcher share.
#include "core/profile/ProfileTrip.h"

#include <array>
#include <map>
#include <optional>
#include <string>

namespace korz
{

struct MainLoginState {
    bool LoggedIn = false;
    // 0 logged out, 1 login accepted (or host link lost), 2 base data loaded,
    // 3 login table processed.
    int LoginState = 0;
    bool Closing = false; // close without asking
    bool ForcedLogout = false;
    bool ProfileUploading = false; // a U01 completion is an upload's
    int ProfileStatus = 0;         // last U01 status; -1 while an upload waits
    // This login's round trip of the user's profile: what it found of his
    // folder, and whether the folder is the host's copy (NotRestored: a
    // logout sends it only when the user changed something meanwhile).
    ProfileTrip Profile;
    size_t AnnouncementLength = 0; // bytes of Bulletin.dat already seen
    bool BulletinFetched = false;  // this login's Bulletin.dat came whole
    // From the login until its base data is handled, and until its login
    // table has named the person. The default profile and Group.ini come
    // with the base data, and whose the user folder is can be told only by
    // the person's number, so a profile download completed meanwhile waits
    // here (its status) and is restored once both are there.
    bool BaseDataPending = false;
    bool PersonPending = false;
    std::optional<int> HeldProfileStatus;

    // File codes remembered from the replies, matched against completions.
    std::string FraQuoteCode, IrsQuoteCode, ForQuoteCode, OptQuoteCode;
    std::string PublicQuoteCode, NoticeCode;

    std::array<std::string, 3> DealPanels; // newest first

    // Rate-index name (Big5) -> "background,font" colours; emptied at logout.
    std::map<std::string, std::string> ColorTable;
};

} // namespace korz
