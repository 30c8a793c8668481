#pragma once
// Common definitions of the library's C-style modules.
#include <stdint.h>

// Marks a function of the library's published interface; the version script
// dllkorzclir.map decides what the shared library really exports.
#define FIXAPI extern "C" __attribute__((visibility("default")))

// printf-style format checking for the library's own formatting functions.
#define UT_PRINTF(f, a) __attribute__((format(printf, f, a)))
