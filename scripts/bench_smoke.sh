#!/usr/bin/env bash
# Runs every bench of the build once at a small size (KORZ_BENCH_SMOKE=1,
# bench/BenchSettings.h) to show that it still runs: a bench passes when it
# ends with status 0 and its verdict line (bench/Verdict.h) says "passed".
# One that is not built, crashes, hangs, measured nothing, failed a case or a
# check, or printed no verdict fails the step; a goal missed at that size
# does not (its verdict does not count it). ./test.sh runs it after the tests.
#   scripts/bench_smoke.sh [BENCH...]   (default: every bench of the list)
# The benches are the build's own list, one program a line:
# $KORZ_BENCH_LIST, default bench/benches.txt in the build folder
# $KORZ_BUILD_DIR (default build/). Each bench's output goes to
# $KORZ_BENCH_SMOKE_LOGS/<bench>.log (default bench-smoke/ in the build
# folder). KORZ_BENCH_SMOKE_TIMEOUT (seconds, default 180) ends a bench that
# hangs.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${KORZ_BUILD_DIR:-build}"
LIST="${KORZ_BENCH_LIST:-$BUILD_DIR/bench/benches.txt}"
LOGS="${KORZ_BENCH_SMOKE_LOGS:-$BUILD_DIR/bench-smoke}"
TIMEOUT="${KORZ_BENCH_SMOKE_TIMEOUT:-180}"
if [ ! -f "$LIST" ]; then
  if grep -q '^KORZ_BENCHES:BOOL=OFF' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
    echo "bench smoke: FAILED: the build in $BUILD_DIR leaves the benches out (KORZ_BENCHES=OFF)"
  else
    echo "bench smoke: FAILED: no list of the build's benches ($LIST); build first"
  fi
  exit 1
fi
mapfile -t PROGRAMS < <(grep -v '^[[:space:]]*$' "$LIST")
if [ "${#PROGRAMS[@]}" = 0 ]; then
  echo "bench smoke: FAILED: $LIST lists no bench"
  exit 1
fi
if [ $# -gt 0 ]; then
  CHOSEN=()
  for name in "$@"; do
    found=""
    for program in "${PROGRAMS[@]}"; do
      [ "$(basename "$program")" = "$name" ] && found="$program"
    done
    if [ -z "$found" ]; then
      echo "bench smoke: FAILED: $name is not a bench of $LIST"
      exit 1
    fi
    CHOSEN+=("$found")
  done
  PROGRAMS=("${CHOSEN[@]}")
fi
mkdir -p "$LOGS"
# The benches' stores and korzgw's go to a folder of this run.
SMOKE_TMP="$(mktemp -d "${TMPDIR:-/tmp}/korz-bench-smoke-XXXXXX")"
trap 'rm -rf "$SMOKE_TMP"' EXIT
export KORZ_BENCH_SMOKE=1 TMPDIR="$SMOKE_TMP"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
unset KORZ_BENCH_FAIL_CHECKS

failed=()
started=$SECONDS
for program in "${PROGRAMS[@]}"; do
  bench="$(basename "$program")"
  log="$LOGS/$bench.log"
  t0=$SECONDS
  : >"$log"
  why=""
  if [ ! -x "$program" ]; then
    why="it is not built: no program $program"
  else
    set +e
    timeout --kill-after=10 "$TIMEOUT" "$program" >"$log" 2>&1
    status=$?
    set -e
    verdict="$(grep '^bench verdict: ' "$log" | tail -n 1 || true)"
    case "$status" in
      0)
        if [ -z "$verdict" ]; then
          why="it printed no verdict"
        elif [[ "$verdict" != "bench verdict: passed"* ]]; then
          why="status 0, but ${verdict#bench }"
        fi
        ;;
      124 | 137) why="it did not end within $TIMEOUT s" ;;
      *)
        if [ "$status" -gt 128 ]; then
          why="it was ended by signal $((status - 128)) ($(kill -l $((status - 128)) 2>/dev/null || echo '?'))"
        else
          why="status $status"
        fi
        why="$why, ${verdict:-no verdict printed}"
        ;;
    esac
  fi
  if [ -z "$why" ]; then
    echo "bench smoke: $bench ran ($((SECONDS - t0)) s)"
  else
    echo "bench smoke: $bench FAILED ($why; $((SECONDS - t0)) s); the end of $log:"
    tail -n 15 "$log" | sed 's/^/    /'
    failed+=("$bench")
  fi
done
echo "bench smoke: ${#PROGRAMS[@]} benches in $((SECONDS - started)) s, ${#failed[@]} failed${failed:+: ${failed[*]}}"
[ "${#failed[@]}" = 0 ]
