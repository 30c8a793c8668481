#pragma once
// The file channel over the library's fileCli* exports: what TFIXFILE uses by
// default.
#include "core/session/FileConnection.h"

namespace korz
{

// Opens the file channel through the library; null when it cannot.
std::shared_ptr<FileConnection> libraryFileConnector(const FileConnectSettings &s);

} // namespace korz
