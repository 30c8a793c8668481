#pragma once
// Whole files as bytes, for tests that check what was written byte for byte;
// a test's folder copied or removed with all it holds.
#include <dirent.h>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <stdio.h>
#include <string>
#include <sys/stat.h>

namespace korztest
{

inline std::string readFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeFileBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The folder and everything in it, links removed themselves (never what they
// name), in this process rather than through a shell.
inline void removeTree(const std::string &path)
{
    ::nftw(
        path.c_str(),
        [](const char *name, const struct stat *, int, struct FTW *) {
            ::remove(name);
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

// The folder's plain files and folders, links followed, copied into a folder
// made for them, in this process rather than through a shell; false when
// something could not be read or made.
inline bool copyTree(const std::string &from, const std::string &to)
{
    DIR *dir = ::opendir(from.c_str());
    if (!dir || ::mkdir(to.c_str(), 0700) != 0) {
        if (dir)
            ::closedir(dir);
        return false;
    }
    bool copied = true;
    while (const dirent *e = ::readdir(dir)) {
        const std::string name = e->d_name;
        struct stat st;
        if (name == "." || name == ".." || ::stat((from + "/" + name).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            copied = copyTree(from + "/" + name, to + "/" + name) && copied;
        else
            writeFileBytes(to + "/" + name, readFileBytes(from + "/" + name));
    }
    ::closedir(dir);
    return copied;
}

} // namespace korztest
