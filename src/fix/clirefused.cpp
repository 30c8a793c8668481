// The export that names the file which ended a connect.
#include <string.h>

#include <string>

#include "dllkorzclir.h"
#include "ut/ufile.h"
#include "ut/utdef.h"

// The export returns the file layer's reason as it stands, so both sets of codes must stay equal
// or the build fails.
static_assert(UF_WHY_LINK == CLI_REFUSED_LINK && UF_WHY_FOLDER == CLI_REFUSED_FOLDER &&
                  UF_WHY_NOT_PLAIN == CLI_REFUSED_NOT_PLAIN &&
                  UF_WHY_TOO_LARGE == CLI_REFUSED_TOO_LARGE &&
                  UF_WHY_SYSTEM == CLI_REFUSED_SYSTEM && UF_WHY_HELD == CLI_REFUSED_HELD,
              "the export says why as the file layer does");

FIXAPI int cliRefusedFile(char *path, int pathSize, long long *detail)
{
    std::string refused;
    long long d = 0;
    int why = uFileRefusal(&refused, &d);
    if (path && pathSize > 0) {
        // At most pathSize - 1 bytes are copied, then a NUL: with pathSize 5, a 12-byte path gives
        // its first 4 bytes.
        size_t n = refused.size() < (size_t)pathSize - 1 ? refused.size() : (size_t)pathSize - 1;
        memcpy(path, refused.data(), n);
        path[n] = '\0';
    }
    if (detail)
        *detail = d;
    return why;
}
