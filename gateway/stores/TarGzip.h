// The archives korzgw hands out: POSIX tar archives and gzip files, built in
// memory and byte for byte the same for the same members (fixed times and
// owners), so a download can be compared with a fresh build.
#ifndef KORZGW_TARGZIP_H
#define KORZGW_TARGZIP_H

#include <string>
#include <vector>

namespace korzgw
{

struct ArchiveMember {
    std::string name;
    std::string bytes;
};

// A ustar archive of plain files, in the given order (owner "root").
bool tarArchive(const std::vector<ArchiveMember> &members, std::string &archive,
                std::string &error);

// A gzip file (RFC 1952) whose header names the original file, so that
// gunzip gives that file back under its name.
bool gzipNamed(const std::string &originalName, const std::string &bytes, std::string &gz,
               std::string &error);

} // namespace korzgw

#endif
