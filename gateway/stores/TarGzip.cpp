/*
 * Builds korzgw's archives in memory with libarchive and zlib. tarArchive writes a ustar archive
 * of the members in the given order, each a plain file with mode 0644, owner and group root and
 * one fixed time. gzipNamed deflates one file into a gzip stream whose header carries its name and
 * time 0. Both swap a finished buffer into their output only on success, so a failure leaves
 * archive or gz empty and error set.
 */
#include "stores/TarGzip.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <memory>

namespace korzgw
{

namespace
{

// 2026-01-01 00:00:00 UTC: every member carries this time.
const time_t kMemberTime = 1767225600;

// Frees the libarchive writer on every return of tarArchive, failures included.
struct ArchiveCloser {
    void operator()(struct archive *a) const { archive_write_free(a); }
};

} // namespace

bool tarArchive(const std::vector<ArchiveMember> &members, std::string &archive, std::string &error)
{
    archive.clear();
    std::unique_ptr<struct archive, ArchiveCloser> a(archive_write_new());
    // A generous buffer: libarchive writes into memory it does not grow.
    size_t capacity = 10240;
    // Each member gets its size plus 1024 bytes, plus a 512-byte block for its header and padding,
    // on top of a base of 10240 bytes.
    for (const ArchiveMember &m : members)
        capacity += 1024 + m.bytes.size() + 512;
    std::string buffer(capacity, '\0');
    size_t used = 0;
    // With bytes_in_last_block set to 1, the output is not padded out to a full block, so used
    // ends up counting only what was written.
    if (archive_write_set_format_ustar(a.get()) != ARCHIVE_OK ||
        archive_write_set_bytes_in_last_block(a.get(), 1) != ARCHIVE_OK ||
        archive_write_open_memory(a.get(), &buffer[0], buffer.size(), &used) != ARCHIVE_OK) {
        error = std::string("tar: ") + archive_error_string(a.get());
        return false;
    }
    for (const ArchiveMember &m : members) {
        std::unique_ptr<archive_entry, void (*)(archive_entry *)> e(archive_entry_new(),
                                                                    archive_entry_free);
        archive_entry_set_pathname(e.get(), m.name.c_str());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_perm(e.get(), 0644);
        archive_entry_set_size(e.get(), static_cast<la_int64_t>(m.bytes.size()));
        archive_entry_set_mtime(e.get(), kMemberTime, 0);
        archive_entry_set_uid(e.get(), 0);
        archive_entry_set_gid(e.get(), 0);
        archive_entry_set_uname(e.get(), "root");
        archive_entry_set_gname(e.get(), "root");
        // An empty member gets only its header. archive_write_data returns the bytes it took, so
        // any short write counts as a failure.
        if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK ||
            (!m.bytes.empty() && archive_write_data(a.get(), m.bytes.data(), m.bytes.size()) !=
                                     static_cast<la_ssize_t>(m.bytes.size()))) {
            error = "tar: " + m.name + ": " + archive_error_string(a.get());
            return false;
        }
    }
    if (archive_write_close(a.get()) != ARCHIVE_OK) {
        error = std::string("tar: ") + archive_error_string(a.get());
        return false;
    }
    // used is only final after archive_write_close has written the end of the archive. Trimming to
    // it leaves the archive's exact bytes.
    buffer.resize(used);
    archive.swap(buffer);
    return true;
}

bool gzipNamed(const std::string &originalName, const std::string &bytes, std::string &gz,
               std::string &error)
{
    gz.clear();
    z_stream zs{};
    // 15 + 16: a gzip wrapper with the header below (time 0: no build time).
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        error = "gzip: cannot start";
        return false;
    }
    // The header needs a writable NUL-terminated name, so the name is copied. The copy must
    // outlive the deflate call, which writes the header from it.
    std::string name = originalName;
    gz_header header{};
    header.time = 0;
    header.os = 3;
    header.name = reinterpret_cast<Bytef *>(&name[0]);
    if (deflateSetHeader(&zs, &header) != Z_OK) {
        deflateEnd(&zs);
        error = "gzip: cannot set the header";
        return false;
    }
    // A single deflate call with Z_FINISH must finish the stream. The output is sized from
    // deflateBound plus room for the header's name and the gzip framing, and any other result is
    // reported as not fitting.
    std::string out(deflateBound(&zs, static_cast<uLong>(bytes.size())) + name.size() + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = reinterpret_cast<Bytef *>(&out[0]);
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    size_t produced = out.size() - zs.avail_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        error = "gzip: output did not fit";
        return false;
    }
    out.resize(produced);
    gz.swap(out);
    return true;
}

} // namespace korzgw
