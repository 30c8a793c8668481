/*
 * Asks the library which file ended the calling thread's last connect and turns its code and
 * detail into log text, the same way the client reports a file it could not open.
 */
#include "core/session/LibraryRefusal.h"

#include "dllkorzclir.h"
#include "platform/Big5Text.h"
#include "platform/ClientFiles.h"

#include <climits>
#include <cstring>

namespace korz
{

std::string LibraryRefusedFile()
{
    // Zero-filled, so the path stays empty when the library writes none.
    char path[PATH_MAX + 1] = "";
    long long detail = 0;
    const int why = cliRefusedFile(path, int(sizeof path), &detail);
    std::string reason;
    // What detail holds depends on the code: a size for a file too large, an errno value for a
    // system error, a process ID for a held lock.
    switch (why) {
    case CLI_REFUSED_LINK:
        reason = ClientFiles::whyText(ClientFiles::Why::SymbolicLink);
        break;
    case CLI_REFUSED_FOLDER:
        reason = ClientFiles::whyText(ClientFiles::Why::Folder);
        break;
    case CLI_REFUSED_NOT_PLAIN:
        reason = ClientFiles::whyText(ClientFiles::Why::NotPlainFile);
        break;
    case CLI_REFUSED_TOO_LARGE:
        reason = ClientFiles::tooLarge(size_t(detail));
        break;
    case CLI_REFUSED_SYSTEM:
        reason = std::strerror(int(detail));
        break;
    case CLI_REFUSED_HELD:
        // A held lock gets its own sentence instead of the cannot-open form; the process appears
        // only when detail is positive.
        return big5("工作階段鎖定 ") + path + big5(" 由另一個程式") +
               (detail > 0 ? big5("（程序 ") + std::to_string(detail) + big5("）")
                           : std::string()) +
               big5("持有：可能是以同一資料夾及終端機執行的另一個 KORZClient");
    // Any other code, including none refused, gives the empty string.
    default:
        return std::string();
    }
    return ClientFiles::cannot(ClientFiles::Act::Open, path, reason);
}

} // namespace korz
