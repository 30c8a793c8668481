#!/usr/bin/env bash
# Configures and builds into build/ (or $KORZ_BUILD_DIR). Further arguments go
# to cmake --build (for example --target KORZClient).
# KORZ_BUILD_TYPE chooses the build type (default Release; RelWithDebInfo
# for debug information). KORZ_WERROR=ON fails the build on a warning in the
# project's own code (./test.sh sets it; default OFF).
#   --quiet   (first) the whole output goes to build.log in the build folder;
#             nothing is printed when nothing had to be built, one progress
#             line while something is, and the errors when it fails
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${KORZ_BUILD_DIR:-build}"
BUILD_TYPE="${KORZ_BUILD_TYPE:-Release}"
CONFIGURE=(-DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DKORZ_WERROR="${KORZ_WERROR:-OFF}")
# A new build folder compiles with Clang: it builds the project in about two
# thirds of GCC's time. CC and CXX choose another compiler; a folder keeps
# the compiler it was made with.
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ] && [ -z "${CXX:-}" ] && command -v clang++ >/dev/null; then
  export CC=clang CXX=clang++
fi
QUIET=0
if [ "${1:-}" = "--quiet" ]; then
  QUIET=1
  shift
fi
if [ "$QUIET" = 0 ]; then
  cmake -S . -B "$BUILD_DIR" "${CONFIGURE[@]}" >/dev/null
  cmake --build "$BUILD_DIR" -j"$(nproc)" "$@"
  exit 0
fi

mkdir -p "$BUILD_DIR"
LOG="$BUILD_DIR/build.log"
if ! cmake -S . -B "$BUILD_DIR" "${CONFIGURE[@]}" >"$LOG" 2>&1; then
  cat "$LOG" >&2
  echo "Configuring the build failed (log: $LOG)" >&2
  exit 1
fi

# Reads the build's output: all of it into the log, and a progress line once
# something is compiled or linked (updated in place on a terminal).
progress() {
  local line pct="" started=0
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$LOG"
    case "$line" in
      *"Building "*|*"Linking "*) ;;
      *) continue ;;
    esac
    if [[ "$line" =~ ^\[\ *([0-9]+)%\] ]]; then
      pct="${BASH_REMATCH[1]}%"
    fi
    if [ -t 1 ]; then
      printf '\rBuilding... %s ' "$pct"
    elif [ "$started" = 0 ]; then
      echo "Building (details: $LOG)..."
    fi
    started=1
  done
  if [ "$started" = 1 ] && [ -t 1 ]; then
    printf '\r\033[K'
  fi
}

set +e
cmake --build "$BUILD_DIR" -j"$(nproc)" "$@" 2>&1 | progress
STATUS="${PIPESTATUS[0]}"
set -e
if [ "$STATUS" != 0 ]; then
  {
    echo "The build failed; its errors (the whole output: $LOG):"
    if grep -q -E 'error:|undefined reference' "$LOG"; then
      grep -E -A3 'error:|undefined reference' "$LOG" | head -n 60
    else
      tail -n 30 "$LOG"
    fi
  } >&2
  exit "$STATUS"
fi
