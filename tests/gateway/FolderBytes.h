#pragma once
// Every file of a folder and its folders with its bytes, for tests that check
// that nothing there changed: a folder by its name and "/", a link by what
// it names, anything else but a plain file by its kind.
#include "TestFiles.h"

#include <dirent.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace korztest
{

inline std::map<std::string, std::string> folderBytes(const std::string &dir,
                                                      const std::string &prefix = std::string())
{
    std::map<std::string, std::string> files;
    if (DIR *d = ::opendir(dir.c_str())) {
        while (dirent *e = ::readdir(d)) {
            const std::string name = e->d_name, path = dir + "/" + name;
            struct stat st;
            if (name == "." || name == ".." || ::lstat(path.c_str(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode)) {
                const auto inner = folderBytes(path, prefix + name + "/");
                files.insert(inner.begin(), inner.end());
                files[prefix + name + "/"] = std::string();
            } else if (S_ISREG(st.st_mode)) {
                files[prefix + name] = readFileBytes(path);
            } else {
                char target[4096];
                const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
                files[prefix + name] = n >= 0 ? "-> " + std::string(target, size_t(n))
                                              : "mode " + std::to_string(st.st_mode);
            }
        }
        ::closedir(d);
    }
    return files;
}

} // namespace korztest
