#pragma once
// The write side of the client's own files: a file is replaced whole through
// a fresh file beside it and a rename, so that whatever stood by its name (a
// link, a FIFO) is replaced by name, never written through, and a write that
// fails half-way leaves the old file as it was.
#include <cstddef>
#include <functional>
#include <string>

namespace korz
{

namespace ClientFiles
{

// Writes all n bytes to fd, through short writes and interrupts.
bool writeAll(int fd, const void *data, size_t n);

// Fill writes the content into the fresh file's descriptor (false with the
// error set when it cannot); the file then takes Dest's name. False with
// Error set ("cannot create/write <Dest>: ...") and Dest as it was.
bool writeAtomically(const std::string &Dest,
                     const std::function<bool(int fd, std::string *error)> &Fill,
                     std::string *Error = nullptr);
// The same with Bytes as the content.
bool writeAtomically(const std::string &Dest, const std::string &Bytes,
                     std::string *Error = nullptr);

} // namespace ClientFiles

} // namespace korz
