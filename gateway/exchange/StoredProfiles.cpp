/*
 * Connects the file catalog's profile load and store callbacks to korzgw's kept database, keying
 * each profile by the person behind a user ID rather than by the ID itself. The catalog gets two
 * lambdas from profiles() that forward to load and store. Both look the user up in the gateway
 * data and go through KeptTables. readOlder is separate and static: it checks an older store's
 * folder of profile archives against a list of owners and fills the map only if no file there is
 * unclaimed.
 */
#include "exchange/StoredProfiles.h"

#include "stores/GatewayIo.h"

#include <set>

namespace korzgw
{

StoredProfiles::StoredProfiles(const GatewayData &data, KeptTables &kept) : data_(data), kept_(kept)
{
}

FileCatalog::Profiles StoredProfiles::profiles()
{
    FileCatalog::Profiles p;
    // Both lambdas capture this, so the returned Profiles must not be called once this object is
    // gone.
    p.load = [this](const std::string &user, std::string &bytes, std::string &why) {
        return load(user, bytes, why);
    };
    p.store = [this](const std::string &user, const std::string &bytes, std::string &why) {
        return store(user, bytes, why);
    };
    return p;
}

std::string StoredProfiles::load(const std::string &user, std::string &bytes, std::string &why)
{
    // Cleared first so that every answer other than Ok leaves the caller with no bytes.
    bytes.clear();
    const GatewayUser *u = data_.findUser(user);
    // An unknown user gets the same answer as a person with nothing stored.
    if (!u)
        return FileStatus::NoProfile;
    bool there = false;
    // One korzgw holds and cannot read is a failed transfer, never "none":
    // the client would take the default over its folder.
    if (!kept_.profile(personOf(*u), bytes, there, why)) {
        // The database path goes before the reason so the message says which store failed.
        why = kept_.path() + ": " + why;
        bytes.clear();
        return FileStatus::NotSent;
    }
    // A successful read with there false means nothing is kept for this person.
    return there ? FileStatus::Ok : FileStatus::NoProfile;
}

bool StoredProfiles::store(const std::string &user, const std::string &bytes, std::string &why)
{
    const GatewayUser *u = data_.findUser(user);
    if (!u) {
        why = "no user " + user;
        return false;
    }
    // Checked before change is called, so an oversized upload never opens a database change.
    if (bytes.size() > kProfileBound) {
        why = "it holds " + std::to_string(bytes.size()) + " bytes, more than the " +
              std::to_string(kProfileBound) + " korzgw keeps of a profile";
        return false;
    }
    const PersonKey person = personOf(*u);
    // putProfile runs inside change, which reports a failed commit through why and the false
    // return.
    return kept_.change([&] { kept_.putProfile(person, bytes); }, why);
}

bool StoredProfiles::readOlder(const std::string &folder,
                               const std::vector<const GatewayUser *> &owners,
                               std::map<PersonKey, std::string> &profiles, std::string &error)
{
    std::string why;
    // A folder that storeFolder refuses stops the take-over before any file is read.
    if (!storeFolder(folder, false, why)) {
        error = "cannot take over " + folder + ": " + why + "; nothing was changed";
        return false;
    }
    const std::string tail = ".tar.gz";
    std::vector<std::string> names;
    if (!storeFolderFiles(folder, tail, names, why)) {
        error = why + "; nothing was changed";
        return false;
    }
    // The names each owner would use, so that leftover files can be found afterwards.
    std::set<std::string> owned;
    for (const GatewayUser *u : owners) {
        const std::string name = FileCatalog::profileName(u->id) + tail;
        owned.insert(name);
        std::string bytes;
        const std::string path = folder + "/" + name;
        switch (readStoreFile(path, bytes, why)) {
        case StoreRead::Read:
            if (bytes.empty()) {
                error = "cannot take over " + path + ": it is empty, and korzgw never stored " +
                        "an empty profile; nothing was changed";
                return false;
            }
            profiles[personOf(*u)] = bytes;
            break;
        // A missing file just means that owner had no profile; it is not an error.
        case StoreRead::Missing:
            break;
        default:
            error = "cannot take over " + path + ": " + why + "; nothing was changed";
            return false;
        }
    }
    // Any listed file that no owner's name matches fails the whole take-over. For example, with
    // owners A and B, a third file returns false.
    for (const std::string &name : names)
        if (!owned.count(name)) {
            error = "cannot take over " + folder + "/" + name +
                    ": no user of the store's users.csv holds its ID; nothing was changed. If "
                    "that user was removed, move the file out of the store (or give it the "
                    "name NAME.tar.gz.removed) and start korzgw again";
            return false;
        }
    // Every listed file belonged to an owner, and each owner whose file was read has an entry in
    // profiles.
    return true;
}

} // namespace korzgw
