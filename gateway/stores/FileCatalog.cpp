/*
 * Answers users' file downloads and uploads by code. download first applies the code's own limit,
 * then find tries, in order, the keep-alive code, the profile code through the profile loader, the
 * typed and per-user producers, bytes held in memory, and last a file of that name in the files
 * folder. User IDs are compared with trailing spaces trimmed. Uploads of noticed codes are held in
 * memory per user and code until takeUpload hands them out once or forgetUploads drops them; the
 * profile code goes to the profile store, and any other code is refused.
 */
#include "stores/FileCatalog.h"

#include "stores/GatewayIo.h"
#include "stores/PercentEscape.h"

namespace korzgw
{

namespace
{

// A code becomes part of a path only when it cannot leave the folder.
bool safeName(const std::string &s)
{
    // Up to 32 bytes of digits, ASCII letters, '_' and '-' only: no '/', '.' or other byte, so a
    // code such as "../x" is refused before it becomes a path.
    if (s.empty() || s.size() > 32)
        return false;
    for (char c : s) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                  c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

// The longest user ID a profile is stored for: eight bytes, the ID field of
// the user records, with room for what the file channel's own field holds.
const size_t kLongestUser = 32;

std::string trimRight(const std::string &s)
{
    // Only spaces are trimmed: "AB  " becomes "AB", and an all-space ID becomes empty, which the
    // profile and upload checks refuse.
    size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

} // namespace

FileCatalog::FileCatalog(std::string filesDir) : filesDir_(std::move(filesDir)) {}

void FileCatalog::log(const std::string &line) const
{
    if (log_)
        log_(line);
}

std::string FileCatalog::profileName(const std::string &user)
{
    // Built once on first use; every byte outside the set safeName allows is escaped, and the rest
    // are kept as they are.
    static const EscapedBytes kName = escapedBytesWhere([](unsigned char b) {
        return !((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                 b == '_' || b == '-');
    });
    return percentEscaped(user, kName);
}

std::string FileCatalog::download(const std::string &code, const std::string &rawUser,
                                  std::string &bytes, char type) const
{
    bytes.clear();
    auto limit = limits_.find(code);
    // A limit applies only to codes that have one; it sees the trimmed ID, and a false answer
    // denies before anything is looked up.
    if (limit != limits_.end() && !limit->second(trimRight(rawUser)))
        return FileStatus::Denied;
    const std::string status = find(code, rawUser, bytes, type);
    // An empty result counts as Ok for the codes emptyAllowed names; for the others it stays
    // Empty.
    return status == FileStatus::Empty && emptyAllowed(code) ? FileStatus::Ok : status;
}

std::string FileCatalog::find(const std::string &code, const std::string &rawUser,
                              std::string &bytes, char type) const
{
    bytes.clear();
    const std::string user = trimRight(rawUser);
    // Checked before any table, so the keep-alive code always answers Empty with no bytes.
    if (code == keepAliveCode())
        return FileStatus::Empty;
    std::string error;
    if (code == profileCode()) {
        if (!profiles_.load || user.empty() || user.size() > kLongestUser)
            return FileStatus::NoProfile;
        std::string why;
        const std::string status = profiles_.load(user, bytes, why);
        if (status == FileStatus::NotSent)
            log("profile of " + user + " not sent: " + why);
        return status;
    }
    auto typed = typedFiles_.find(code);
    if (typed != typedFiles_.end()) {
        // A producer that answers false makes the code unknown for this user and type; one that
        // succeeds with no bytes gives Empty.
        if (!typed->second(user, type, bytes))
            return FileStatus::UnknownCode;
        return bytes.empty() ? FileStatus::Empty : FileStatus::Ok;
    }
    auto made = userFiles_.find(code);
    if (made != userFiles_.end()) {
        if (!made->second(user, bytes))
            return FileStatus::UnknownCode;
        return bytes.empty() ? FileStatus::Empty : FileStatus::Ok;
    }
    // Bytes held in memory win over the files folder and need not pass safeName.
    auto m = memory_.find(code);
    if (m != memory_.end()) {
        bytes = m->second;
    } else if (!safeName(code)) {
        return FileStatus::UnknownCode;
    } else {
        // A code files/ has no file of is unknown; one it has but korzgw
        // cannot read is answered so too, and said.
        bool there = false;
        if (!readFileIfThere(filesDir_ + "/" + code, bytes, there, error))
            log("file " + code + " not sent to " + user + ": " + error);
        if (!there)
            return FileStatus::UnknownCode;
    }
    return bytes.empty() ? FileStatus::Empty : FileStatus::Ok;
}

std::string FileCatalog::canUpload(const std::string &code, const std::string &rawUser) const
{
    // Noticed codes take any non-blank user, with no length limit, and are held in memory rather
    // than stored.
    if (noticed_.count(code))
        return trimRight(rawUser).empty() ? FileStatus::Denied : FileStatus::Ok;
    if (code != profileCode())
        return FileStatus::UnknownCode;
    const std::string user = trimRight(rawUser);
    return !user.empty() && user.size() <= kLongestUser ? FileStatus::Ok : FileStatus::NoProfile;
}

bool FileCatalog::takeUpload(const std::string &code, const std::string &rawUser,
                             std::string &bytes)
{
    auto kept = uploads_.find({trimRight(rawUser), code});
    if (kept == uploads_.end())
        return false;
    bytes = kept->second;
    uploads_.erase(kept);
    return true;
}

void FileCatalog::forgetUploads(const std::string &rawUser)
{
    const std::string user = trimRight(rawUser);
    for (auto kept = uploads_.begin(); kept != uploads_.end();)
        kept = kept->first.first == user ? uploads_.erase(kept) : std::next(kept);
}

std::string FileCatalog::upload(const std::string &code, const std::string &rawUser,
                                const std::string &bytes)
{
    std::string status = canUpload(code, rawUser);
    if (status != FileStatus::Ok)
        return status;
    if (noticed_.count(code)) {
        // A second upload by the same user of the same code replaces the first until takeUpload
        // hands it out.
        uploads_[{trimRight(rawUser), code}] = bytes;
        return FileStatus::Ok;
    }
    if (!profiles_.store)
        return FileStatus::NotStored;
    const std::string user = trimRight(rawUser);
    // Kept before the answer; one that cannot be keeps the old profile.
    std::string why;
    if (profiles_.store(user, bytes, why))
        return FileStatus::Ok;
    log("profile of " + user + " not stored: " + why);
    return FileStatus::NotStored;
}

} // namespace korzgw
