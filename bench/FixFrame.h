#pragma once
// A complete FIX 4.3 message around a body (SOH-separated fields): the
// BodyLength in front, the CheckSum behind.
#include <stdio.h>

#include <string>

#include "fix/fixcheck.h"

namespace korzbench
{

inline std::string fixFrame(const std::string &body)
{
    std::string m = "8=FIX.4.3\x01"
                    "9=" +
                    std::to_string(body.size()) + "\x01" + body;
    char cs[8];
    snprintf(cs, sizeof cs, "10=%03d\x01", fixCheckSum(m.data(), (int)m.size()));
    return m + cs;
}

} // namespace korzbench
