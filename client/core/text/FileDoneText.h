#pragma once
// The text a window's cmFileDone carries when a transfer it asked for has
// ended: the transfer's status (bytes 1-4), the file code (bytes 5-7), then
// what the main window adds. The main window writes it; every window that
// downloads or uploads reads it here.
#include <string>

namespace korz
{

struct FileDoneText {
    std::string Status;   // "0000": the transfer succeeded
    std::string FileCode; // e.g. "U09"

    // The parts a text holds; a text too short leaves them short or empty.
    static FileDoneText Parse(const std::string &text);
    // The text the main window hands the window that asked for the file.
    static std::string Make(const std::string &Status, const std::string &FileCode);

    bool HasStatus() const { return Status.size() == 4; }
    // The text held both the status and the file code.
    bool Complete() const { return HasStatus() && FileCode.size() == 3; }
    bool Ok() const;
};

} // namespace korz
