#!/usr/bin/env bash
# Builds what the tests run with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (or $KORZ_SAN_BUILD_DIR) and runs the test suite there.
#   scripts/sanitize.sh                 every test
#   scripts/sanitize.sh -R test_core    extra arguments go to ctest
# Any sanitizer report fails: in a test, that test; in a process a test starts
# (korzgw), the run, with the names of the tests that carry one. Nothing is
# suppressed: under the offscreen platform neither Qt nor the other libraries
# report anything.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/packages.sh
BUILD_DIR="${KORZ_SAN_BUILD_DIR:-build-asan}"
# Clang, as ./scripts/build.sh: in about two thirds of GCC's time. CC and CXX
# choose another compiler; a folder keeps the compiler it was made with.
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ] && [ -z "${CXX:-}" ] && command -v clang++ >/dev/null; then
  export CC=clang CXX=clang++
fi

# What the tests run, as cheaply as it is checked as well: the Release build's
# optimisation (the client and korzgw at -O1, the tests at -O0) with the
# library at -O1 too, and no benchmarks. The sanitizers' flags: CMakeLists.txt.
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" -DKORZ_WERROR=ON -DKORZ_BENCHES=OFF \
  -DKORZ_SANITIZE=address,undefined >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"

# A report ends its process with a failure; every report, also one of a
# process a test starts, lands in the test's output, which ctest keeps whole.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

status=0
(cd "$BUILD_DIR" && ctest --output-on-failure -j"$(nproc)" --timeout 600 "$@") || status=$?

# The tests that carry a report, also those whose own result was a pass.
LOG="$BUILD_DIR/Testing/Temporary/LastTest.log"
if [ -f "$LOG" ]; then
  found=$(awk '/^[0-9]+\/[0-9]+ Test: / { test = $3 }
               /SUMMARY: [A-Za-z]+Sanitizer|: runtime error: / { print test ": " $0 }' "$LOG" | sort -u)
  if [ -n "$found" ]; then
    echo "$found"
    echo "sanitize.sh: sanitizer reports in $LOG" >&2
    [ "$status" -ne 0 ] || status=1
  fi
fi
exit "$status"
