#pragma once
// Values of the profile's ini files that name a file. The user folder travels
// as the profile: it goes up from one data folder and comes back into
// another (another machine, or another data folder of the same dealer on
// this one), so a path such a value holds names a folder that is not this
// one. A named file is looked up only in the user's own folder, by its own
// name; the full path is still what is written. Every such key is listed
// here and every reader of one goes through ProfileFilePath.
#include <string>
#include <vector>

namespace korz
{

// The window-group index of the user folder: one key per group, the group's
// name after the prefix, its value "name,time,path" of the group file.
namespace WindowGroupIndex
{
constexpr const char *FileName = "VQRSETUP.ini";
constexpr const char *Section = "VQR";
constexpr const char *KeyPrefix = "VQRFORM";
} // namespace WindowGroupIndex

struct ProfileFileKey {
    const char *file;      // the ini file of the user folder
    const char *section;   // its section
    const char *keyPrefix; // every key of the section that starts with it
    // The name the client gives a new file of this key (number n), and
    // whether a name is one of those: nothing else of the folder (the index
    // itself, Group.ini) is ever read or removed through the key.
    std::string (*nameFor)(long long n);
    bool (*fits)(const std::string &name);
};

// Every key of the profile's ini files whose value names a file.
const std::vector<ProfileFileKey> &ProfileFileKeys();
// The window-group index's entries.
const ProfileFileKey &WindowGroupFileKey();

// The file of userFolder (ending with "/") that a value of key names: the
// last component of the path named (after "/" or "\"), when it is a name the
// key holds, in the letter case found in the folder. Empty when the name is
// none of the key's, or when that name in the folder is no plain file (a
// link, a folder): never a file of another folder, whether or not the path
// named exists.
std::string ProfileFilePath(const ProfileFileKey &key, const std::string &userFolder,
                            const std::string &named);

} // namespace korz
