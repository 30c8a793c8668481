#pragma once
// A tar archive made in memory from its members (name, bytes), plain files
// in the order given, as a stored profile or a default profile holds them.
// For tests only.
#include <archive.h>
#include <archive_entry.h>

#include <string>
#include <utility>
#include <vector>

namespace korztest
{

// Members: any range of (name, bytes) pairs (a vector or a map).
template <class Members> std::string tarOf(const Members &members)
{
    size_t total = 0;
    for (const auto &m : members)
        total += m.second.size() + 2048;
    std::vector<char> buffer(total + 64 * 1024);
    size_t used = 0;
    archive *a = archive_write_new();
    archive_write_set_format_ustar(a);
    archive_write_open_memory(a, buffer.data(), buffer.size(), &used);
    for (const auto &m : members) {
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, m.first.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, la_int64_t(m.second.size()));
        archive_write_header(a, e);
        archive_write_data(a, m.second.data(), m.second.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    return std::string(buffer.data(), used);
}

// The members written out in place, as tarOf({{"Group.ini", "..."}}).
inline std::string tarOf(const std::vector<std::pair<std::string, std::string>> &members)
{
    return tarOf<std::vector<std::pair<std::string, std::string>>>(members);
}

} // namespace korztest
