#include "platform/FileLookup.h"

#include "platform/Big5Text.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace korz
{
namespace
{

bool exists(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string join(const std::string &folder, const std::string &name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// The entry of `folder` that equals `name` without regard to case; the
// smallest in byte order when several do, so the choice does not depend on
// the order of the directory.
std::string matchInFolder(const std::string &folder, const std::string &name)
{
    DIR *dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    std::vector<std::string> hits;
    while (dirent *e = ::readdir(dir)) {
        std::string entry = e->d_name;
        if (entry != "." && entry != ".." && big5EqualsNoCase(entry, name))
            hits.push_back(entry);
    }
    ::closedir(dir);
    if (hits.empty())
        return {};
    return *std::min_element(hits.begin(), hits.end());
}

struct Resolved {
    std::string path;      // the part that exists, in its real spelling
    std::string rest;      // the components not found, as given
    bool complete = false; // every component was found
};

Resolved resolve(const std::string &path)
{
    Resolved r;
    if (path.empty())
        return r;
    std::string current = path.front() == '/' ? "/" : "";
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        std::string part = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty())
            continue;
        std::string exact = join(current, part);
        if (part == "." || part == ".." || exists(exact)) {
            current = exact;
            continue;
        }
        std::string hit = matchInFolder(current, part);
        if (hit.empty()) {
            r.path = current;
            r.rest = path.substr(slash - part.size());
            return r;
        }
        current = join(current, hit);
    }
    r.path = current;
    r.complete = true;
    return r;
}

} // namespace

std::string findExistingPath(const std::string &path)
{
    Resolved r = resolve(path);
    return r.complete ? r.path : std::string();
}

std::string pathForWriting(const std::string &path)
{
    Resolved r = resolve(path);
    if (r.complete)
        return r.path;
    return join(r.path, r.rest);
}

} // namespace korz
