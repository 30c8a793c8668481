/*
 * Defines the profile keys whose values name files, and resolves such a value to a file inside the
 * user's own folder only. There is one key, for window groups, whose file names are eight digits
 * followed by ".ini". ProfileFilePath keeps only the last component of the stored path, checks it
 * against the key, and accepts an existing match only if it is a regular file.
 */
#include "core/objects/ProfileFileNames.h"

#include "platform/FileLookup.h"

#include <cctype>
#include <cstdio>
#include <strings.h>
#include <sys/stat.h>

namespace korz
{
namespace
{

// A group file: its eight-digit number and ".ini".
std::string groupFileName(long long n)
{
    char buf[32];
    // For example, 42 gives "00000042.ini". A number with more than eight digits produces a name
    // that isGroupFileName rejects.
    std::snprintf(buf, sizeof buf, "%08lld.ini", n);
    return buf;
}

bool isGroupFileName(const std::string &name)
{
    // The suffix is compared case-insensitively, so "00000042.INI" fits.
    if (name.size() != 12 || strcasecmp(name.c_str() + 8, ".ini") != 0)
        return false;
    for (size_t i = 0; i < 8; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

} // namespace

const std::vector<ProfileFileKey> &ProfileFileKeys()
{
    // The list is built once, on first use.
    static const std::vector<ProfileFileKey> keys = {
        {WindowGroupIndex::FileName, WindowGroupIndex::Section, WindowGroupIndex::KeyPrefix,
         groupFileName, isGroupFileName},
    };
    return keys;
}

const ProfileFileKey &WindowGroupFileKey()
{
    // The window-group key is the first entry of the list, and currently its only one.
    return ProfileFileKeys().front();
}

std::string ProfileFilePath(const ProfileFileKey &key, const std::string &userFolder,
                            const std::string &named)
{
    // A path written on Windows separates with "\".
    const size_t cut = named.find_last_of("/\\");
    const std::string name = cut == std::string::npos ? named : named.substr(cut + 1);
    if (userFolder.empty() || !key.fits(name))
        return {};
    const std::string wanted = userFolder + name;
    const std::string found = findExistingPath(wanted);
    // When the name is not found in the folder, the path it would have is returned, so a caller
    // can create the file there.
    if (found.empty())
        return wanted;
    struct stat st {
    };
    // lstat does not follow links, so a link of that name is refused rather than followed.
    if (::lstat(found.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return found;
}

} // namespace korz
