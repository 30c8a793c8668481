// The export that names the file which ended a connect.
#include <string.h>

#include <string>

#include "dllkorzclir.h"
#include "ut/ufile.h"
#include "ut/utdef.h"

FIXAPI int cliRefusedFile(char *path, int pathSize, long long *detail)
{
    std::string refused;
    long long d = 0;
    int why = uFileRefusal(&refused, &d);
    if (path && pathSize > 0) {
        size_t n = refused.size() < (size_t)pathSize - 1 ? refused.size() : (size_t)pathSize - 1;
        memcpy(path, refused.data(), n);
        path[n] = '\0';
    }
    if (detail)
        *detail = d;
    return why;
}
