#pragma once
// Reads back the archives korzgw serves: a gzip file with its header's
// original name, and the members of a tar archive. For tests only.
#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <map>
#include <string>

namespace korztest
{

// The content of a gzip file and the original name its header carries;
// false when it is no complete gzip file.
inline bool gunzip(const std::string &gz, std::string &content, std::string &name)
{
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return false;
    char nameBuf[256] = {};
    gz_header header{};
    header.name = reinterpret_cast<Bytef *>(nameBuf);
    header.name_max = sizeof nameBuf - 1;
    inflateGetHeader(&zs, &header);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(gz.data()));
    zs.avail_in = static_cast<uInt>(gz.size());
    content.clear();
    int rc = Z_OK;
    char out[16384];
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(out);
        zs.avail_out = sizeof out;
        rc = inflate(&zs, Z_NO_FLUSH);
        content.append(out, sizeof out - zs.avail_out);
    }
    inflateEnd(&zs);
    name = nameBuf;
    return rc == Z_STREAM_END && zs.avail_in == 0;
}

// The members of a tar archive by name; false when it cannot be read.
inline bool untar(const std::string &tar, std::map<std::string, std::string> &members)
{
    members.clear();
    struct archive *a = archive_read_new();
    archive_read_support_format_tar(a);
    bool ok = archive_read_open_memory(a, tar.data(), tar.size()) == ARCHIVE_OK;
    archive_entry *e = nullptr;
    while (ok && archive_read_next_header(a, &e) == ARCHIVE_OK) {
        std::string bytes(static_cast<size_t>(archive_entry_size(e)), '\0');
        if (!bytes.empty() &&
            archive_read_data(a, &bytes[0], bytes.size()) != static_cast<la_ssize_t>(bytes.size()))
            ok = false;
        members[archive_entry_pathname(e)] = bytes;
    }
    archive_read_free(a);
    return ok;
}

} // namespace korztest
