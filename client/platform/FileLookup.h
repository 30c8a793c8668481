#pragma once
// The Windows program named its files in whatever letter case came to hand
// ("Ziravor.ini.ini" written, "ziravor.ini.ini" read). Here file names are
// case-sensitive, so reads look a name up without regard to ASCII letter case,
// and writes go to the file that already exists under another spelling, so
// only one spelling of a file ever exists.
#include <string>

namespace korz
{

// The existing file or folder that `path` names when the letter case of each
// path component is ignored; an exact spelling wins over the others. Empty
// when nothing matches.
std::string findExistingPath(const std::string &path);

// The path to write `path` to: the existing file of that name in any letter
// case, else the given name inside the existing folders found as above.
std::string pathForWriting(const std::string &path);

} // namespace korz
