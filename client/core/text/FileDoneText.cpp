/*
 * Builds and splits the cmFileDone text: Parse cuts the status and file code by position, Make
 * joins them, and Ok compares the status with TransferStatus::Ok.
 */
#include "core/text/FileDoneText.h"

#include "core/text/CoreCodes.h"
#include "core/text/CoreText.h"

namespace korz
{

FileDoneText FileDoneText::Parse(const std::string &text)
{
    FileDoneText t;
    t.Status = midText(text, 1, 4);
    t.FileCode = midText(text, 5, 3);
    return t;
}

std::string FileDoneText::Make(const std::string &Status, const std::string &FileCode)
{
    return Status + FileCode + "0" + "FileName";
}

bool FileDoneText::Ok() const
{
    return Status == TransferStatus::Ok;
}

} // namespace korz
