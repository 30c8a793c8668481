#include "FixTestSupport.h"

#include <stdio.h>

std::string fixFrame(const std::string &body, const char *begin)
{
    std::string m =
        std::string(begin) + "\x01" + "9=" + std::to_string(body.size()) + "\x01" + body;
    // The sum of the bytes modulo 256 (the FIX rule), worked out here rather
    // than by the library under test.
    unsigned sum = 0;
    for (unsigned char c : m)
        sum += c;
    char cs[8];
    snprintf(cs, sizeof cs, "10=%03u\x01", sum % 256);
    return m + cs;
}
