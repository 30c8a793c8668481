#!/usr/bin/env bash
# Builds the libFuzzer target outside the normal build (clang, ASan + UBSan).
# The driver is a .cc file, so the test glob (tests/<area>/*.cpp) leaves it out.
#   tests/fuzz/build.sh            -> build-fuzz/fuzz_fix
#   build-fuzz/fuzz_fix -max_len=4096 -max_total_time=600 \
#       build-fuzz/corpus tests/fix/data/fuzz_corpus
# New inputs land in build-fuzz/corpus; copy the interesting ones into the
# committed seed corpus, which test_fix replays on every run.
set -euo pipefail
cd "$(dirname "$0")/../.."
OUT="${KORZ_FUZZ_DIR:-build-fuzz}"
mkdir -p "$OUT/corpus"
clang++ -std=c++17 -g -O1 -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Isrc -Itests/fix \
  src/ut/*.cpp src/fix/*.cpp tests/fix/FixFuzzEntry.cpp tests/fuzz/fuzz_fix.cc \
  -lcrypto -lpthread -o "$OUT/fuzz_fix"
echo "$OUT/fuzz_fix"
