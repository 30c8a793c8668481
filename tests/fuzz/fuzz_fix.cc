// libFuzzer target over the framing reader and the parser.
#include <stdio.h>

#include "FixFuzzEntry.h"
#include "ut/log.h"

static void quiet(FILE *, void *, const char *, va_list) {}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    dlogSetCallback(quiet);
    // The codec repeats its error lines on standard output.
    if (!freopen("/dev/null", "w", stdout))
        return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fixFuzzOne(data, size);
}
