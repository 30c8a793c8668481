#include "core/session/LibraryRefusal.h"

#include "dllkorzclir.h"
#include "platform/ClientFiles.h"

#include <climits>
#include <cstring>

namespace korz
{

std::string LibraryRefusedFile()
{
    char path[PATH_MAX + 1] = "";
    long long detail = 0;
    const int why = cliRefusedFile(path, int(sizeof path), &detail);
    std::string reason;
    switch (why) {
    case 1:
        reason = ClientFiles::whyText(ClientFiles::Why::SymbolicLink);
        break;
    case 2:
        reason = ClientFiles::whyText(ClientFiles::Why::Folder);
        break;
    case 3:
        reason = ClientFiles::whyText(ClientFiles::Why::NotPlainFile);
        break;
    case 4:
        reason = ClientFiles::tooLarge(size_t(detail));
        break;
    case 5:
        reason = std::strerror(int(detail));
        break;
    default:
        return std::string();
    }
    return ClientFiles::cannot(ClientFiles::Act::Open, path, reason);
}

} // namespace korz
