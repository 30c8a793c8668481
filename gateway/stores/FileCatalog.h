// What korzgw's file server hands out and keeps: the sample files by file
// code, each user's stored profile (file code "U01"), the keep-alive file,
// and the files a user uploads for a notice that names them (0105).
#ifndef KORZGW_FILECATALOG_H
#define KORZGW_FILECATALOG_H

#include "stores/GatewayIo.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace korzgw
{

// The statuses the server answers with (bytes 21-24 of its records).
namespace FileStatus
{
const char *const Ok = "0000";
// The keep-alive file and any empty file: the client takes it as "nothing".
const char *const Empty = "0001";
// No profile is stored under the user's name (the client takes the default).
const char *const NoProfile = "0002";
const char *const UnknownCode = "0003";
const char *const NotStored = "0004";
// The terminal's message session is not logged on: the error table's
// "insufficient rights".
const char *const Denied = "0004";
// A file korzgw holds but will not send (a profile with a second name, one it
// cannot read, no plain file): a failed transfer, never "there is none", so
// that the client neither takes the default profile over its folder nor
// sends one up over the stored copy.
const char *const NotSent = "0005";
} // namespace FileStatus

class FileCatalog
{
  public:
    // Files named by their code ("003", "004", ...) in filesDir. Profiles
    // are kept where keepProfiles() says (none before).
    explicit FileCatalog(std::string filesDir);

    // Where the users' profiles are kept: a user's stored one (its bytes,
    // and FileStatus::Ok, NoProfile when none is stored, NotSent with why
    // when it cannot be read), and an upload stored for him (true once it is
    // kept, else false with why).
    struct Profiles {
        std::function<std::string(const std::string &user, std::string &bytes, std::string &why)>
            load;
        std::function<bool(const std::string &user, const std::string &bytes, std::string &why)>
            store;
    };
    void keepProfiles(Profiles profiles) { profiles_ = std::move(profiles); }

    // Where a stored profile that is not sent, an upload that is not stored
    // or a file of filesDir korzgw cannot read is said, with the file and the
    // reason.
    using Log = std::function<void(const std::string &)>;
    void setLog(Log log) { log_ = std::move(log); }

    // Makes a user's own file; false when there is none for him.
    using UserFile = std::function<bool(const std::string &user, std::string &bytes)>;

    // Files given in memory win over the folder (tests, built archives).
    void put(const std::string &code, const std::string &bytes) { memory_[code] = bytes; }
    // A file made for each user when he downloads it (login table, quotas).
    void putUserFile(const std::string &code, UserFile make) { userFiles_[code] = std::move(make); }
    // A file kept per type, the download's type character (the weekday
    // digit of the reports); false when there is none of that type.
    using TypedFile = std::function<bool(const std::string &user, char type, std::string &bytes)>;
    void putTypedFile(const std::string &code, TypedFile make)
    {
        typedFiles_[code] = std::move(make);
    }

    // The status and, with "0000", the file's bytes for this user; type is
    // the download's type character.
    std::string download(const std::string &code, const std::string &user, std::string &bytes,
                         char type = ' ') const;
    // Whether an upload of this code by this user is taken ("0000" or why not).
    std::string canUpload(const std::string &code, const std::string &user) const;
    // Stores an uploaded file; "0000" or a failure status.
    std::string upload(const std::string &code, const std::string &user, const std::string &bytes);

    // Only the users who pass may fetch the code's file; the others get
    // "0004" (the error table's "insufficient rights").
    using MayFetch = std::function<bool(const std::string &user)>;
    void limitTo(const std::string &code, MayFetch may) { limits_[code] = std::move(may); }

    // An empty file of this code is a file: its download is one of no bytes
    // (status "0000"), and an empty upload of it is taken. Every other code's
    // empty file is "nothing" (status "0001"), and its empty upload refused.
    void allowEmpty(const std::string &code) { emptyAllowed_.insert(code); }
    bool emptyAllowed(const std::string &code) const { return emptyAllowed_.count(code) != 0; }

    // Uploads of this code are kept for the user (his last one) until the
    // notice that names them takes them.
    void acceptUploads(const std::string &code) { noticed_.insert(code); }
    // The user's upload of this code, once; false when he uploaded none.
    bool takeUpload(const std::string &code, const std::string &user, std::string &bytes);
    // A removed user's uploads that no notice took: no later user of his ID
    // gets them.
    void forgetUploads(const std::string &user);

    // Transfers of a held code wait until it is released (the control
    // commands "hold" and "release" pick the moment a file goes out or in).
    void hold(const std::string &code) { held_.insert(code); }
    void release(const std::string &code) { held_.erase(code); }
    bool held(const std::string &code) const { return held_.count(code) != 0; }

    // A user's ID as the name an older store kept his profile under
    // (profiles/NAME.tar.gz): letters, digits, "_" and "-" as they are,
    // every other byte as "%" and two hex digits.
    static std::string profileName(const std::string &user);

    static const char *keepAliveCode() { return "999"; }
    static const char *profileCode() { return "U01"; }

  private:
    void log(const std::string &line) const;
    // The file of the code as made or stored, "0001" when it is empty.
    std::string find(const std::string &code, const std::string &user, std::string &bytes,
                     char type) const;

    std::string filesDir_;
    Profiles profiles_;
    Log log_;
    std::map<std::string, std::string> memory_;
    std::map<std::string, UserFile> userFiles_;
    std::map<std::string, TypedFile> typedFiles_;
    std::set<std::string> held_;
    std::set<std::string> noticed_;
    std::set<std::string> emptyAllowed_;
    std::map<std::string, MayFetch> limits_;
    // By user and code.
    std::map<std::pair<std::string, std::string>, std::string> uploads_;
};

} // namespace korzgw

#endif
