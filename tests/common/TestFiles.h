#pragma once
// Whole files as bytes, for tests that check what was written byte for byte;
// a test's folder removed with all it holds.
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <stdio.h>
#include <string>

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

} // namespace korztest
