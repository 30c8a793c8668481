#include "FixTestSupport.h"

#include <stdio.h>

#include "fix/fixcheck.h"

std::string fixFrame(const std::string &body, const char *begin)
{
    std::string m =
        std::string(begin) + "\x01" + "9=" + std::to_string(body.size()) + "\x01" + body;
    char cs[8];
    snprintf(cs, sizeof cs, "10=%03d\x01", fixCheckSum(m.data(), (int)m.size()));
    return m + cs;
}
