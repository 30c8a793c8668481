#pragma once
// One fuzz input through the framing reader and the parser. The fuzzer and
// the corpus replay test both call it.
#include <stddef.h>
#include <stdint.h>

// Byte 0 chooses the set-up (bit 0: EncryptMethod 2; bit 1: the binary pair
// list; bit 2: short log lines); the rest is the byte stream of the gateway.
int fixFuzzOne(const uint8_t *data, size_t size);
