#pragma once
// gzip files as the gateway sends them, with or without the original file
// name in the header. Areas that include this link zlib (area.cmake).
#include "TestFiles.h"

#include <string>
#include <zlib.h>

namespace korztest
{

inline void writeGzip(const std::string &path, const std::string &storedName,
                      const std::string &data)
{
    gzFile f = gzopen(path.c_str(), "wb");
    if (!f)
        return;
    gzwrite(f, data.data(), unsigned(data.size()));
    gzclose(f);
    std::string bytes = readFileBytes(path);
    if (!storedName.empty() && bytes.size() > 10) {
        bytes[3] = char(bytes[3] | 0x08); // FNAME: the name follows the 10-byte header
        bytes.insert(10, storedName + std::string(1, '\0'));
    }
    writeFileBytes(path, bytes);
}

} // namespace korztest
