#!/usr/bin/env bash
# Runs every bench once at a small size (KORZ_BENCH_SMOKE=1, bench/BenchSettings.h)
# to show that it still runs: a bench that ends with a failure (it could not
# start, a case of it failed, or it measured nothing) fails the step; a goal
# missed at that size does not. ./test.sh runs it after the tests.
#   scripts/bench_smoke.sh [BENCH...]   (default: every bench of bench/*.cpp)
# The build folder is $KORZ_BUILD_DIR (default build/); each bench's output
# goes to bench-smoke/<bench>.log there. KORZ_BENCH_SMOKE_TIMEOUT (seconds,
# default 180) ends a bench that hangs.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${KORZ_BUILD_DIR:-build}"
if grep -q '^KORZ_BENCHES:BOOL=OFF' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
  echo "bench smoke: the benches are not built (KORZ_BENCHES=OFF)"
  exit 0
fi
if [ $# -gt 0 ]; then
  BENCHES=("$@")
else
  BENCHES=()
  for src in bench/*.cpp; do
    BENCHES+=("bench_$(basename "$src" .cpp)")
  done
fi
LOGS="$BUILD_DIR/bench-smoke"
mkdir -p "$LOGS"
# The benches' stores and korzgw's go to a folder of this run.
SMOKE_TMP="$(mktemp -d "${TMPDIR:-/tmp}/korz-bench-smoke-XXXXXX")"
trap 'rm -rf "$SMOKE_TMP"' EXIT
export KORZ_BENCH_SMOKE=1 TMPDIR="$SMOKE_TMP"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

failed=()
started=$SECONDS
for bench in "${BENCHES[@]}"; do
  log="$LOGS/$bench.log"
  t0=$SECONDS
  set +e
  timeout --kill-after=10 "${KORZ_BENCH_SMOKE_TIMEOUT:-180}" "$BUILD_DIR/bin/$bench" >"$log" 2>&1
  status=$?
  set -e
  if [ "$status" = 0 ]; then
    echo "bench smoke: $bench ran ($((SECONDS - t0)) s)"
  else
    case "$status" in
      124 | 137) why="it did not end within ${KORZ_BENCH_SMOKE_TIMEOUT:-180} s" ;;
      127) why="it is not built" ;;
      *) why="status $status" ;;
    esac
    echo "bench smoke: $bench FAILED ($why, $((SECONDS - t0)) s); the end of $log:"
    tail -n 15 "$log" | sed 's/^/    /'
    failed+=("$bench")
  fi
done
echo "bench smoke: ${#BENCHES[@]} benches in $((SECONDS - started)) s, ${#failed[@]} failed${failed:+: ${failed[*]}}"
[ "${#failed[@]}" = 0 ]
