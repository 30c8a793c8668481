// Reading and writing whole files, which korzgw's readers of the sample data
// and its kept files share.
#ifndef KORZGW_GATEWAYIO_H
#define KORZGW_GATEWAYIO_H

#include <string>

namespace korzgw
{

// The file's bytes; false with a reason when it cannot be read.
bool readFileBytes(const std::string &path, std::string &bytes, std::string &error);

// Replaces the file with the bytes through the temporary file temp beside it:
// written, synced to the disk, renamed over the file, and the folder synced,
// so that once this returns the new file outlives a crash or a power cut, and
// before it the old one stays whole. False with the reason ("cannot write
// TEMP: " or "cannot replace PATH: " and the system's text); the temporary
// file is removed then.
bool replaceFileDurably(const std::string &path, const std::string &bytes, const std::string &temp,
                        std::string &error);

// Makes the folder and every missing one above it (mode 0700), a relative
// path's from the working folder; what cannot be made is left to the first
// file opened in it to say.
void makeFolders(const std::string &path);

} // namespace korzgw

#endif
