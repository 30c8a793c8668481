#pragma once
// The file that ended a connect of the library: the library takes every file
// it opens only as a plain file, and names the one it could not take.
#include <string>

namespace korz
{

// The file the library refused in the calling thread's last connect, said as
// the message log says a file refused ("無法開啟 PATH：不是一般檔案", Big5), or
// the session lock that another program held all of the connect's wait, with
// who may hold it; empty when it refused none.
std::string LibraryRefusedFile();

} // namespace korz
