#!/usr/bin/env bash
# Instructions per message of the parts of a bench that puts the library
# beside QuickFIX (bench_fixcodec, bench_recordconv), counted by callgrind:
# unlike time, the count does not change with the machine's load, so the
# ratios can be taken on a busy machine. Each part runs KORZ_BENCH_ITERATIONS
# (default 2000) times under callgrind; its instructions are those of the
# benchmark's own function (the loop, not the set-up).
#   scripts/bench_instructions.sh build/bin/bench_recordconv [FILTER]
set -euo pipefail
BENCH="${1:?usage: $0 build/bin/bench_NAME [FILTER]}"
FILTER="${2:-.}"
N="${KORZ_BENCH_ITERATIONS:-2000}"
if ! command -v valgrind >/dev/null; then
  echo "valgrind is not installed (scripts/packages.sh installs it)" >&2
  exit 1
fi
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT

declare -A IR
NAMES=()
while read -r name; do
  NAMES+=("$name")
done < <("$BENCH" --benchmark_list_tests --benchmark_filter="$FILTER" 2>/dev/null |
  grep -E '^[A-Za-z]+/(ours|quickfix)/[A-Za-z0-9]+$')
for name in "${NAMES[@]}"; do
  KORZ_BENCH_ITERATIONS="$N" valgrind --tool=callgrind --callgrind-out-file="$OUT/cg" \
    --toggle-collect='*LambdaBenchmark*::Run*' \
    "$BENCH" --benchmark_filter="^$name(/iterations:[0-9]+)?\$" >/dev/null 2>&1 || true
  total="$(awk '/^(summary|totals):/ { print $2; exit }' "$OUT/cg")"
  IR[$name]=$((total / N))
done

printf '%-24s %12s %12s %8s\n' "instructions/message" ours QuickFIX ratio
for name in "${NAMES[@]}"; do
  case "$name" in */ours/*) ;; *) continue ;; esac
  theirs="${name/\/ours\//\/quickfix\/}"
  [ -n "${IR[$theirs]:-}" ] || continue
  label="${name/\/ours\// }"
  awk -v l="$label" -v o="${IR[$name]}" -v q="${IR[$theirs]}" \
    'BEGIN { printf "%-24s %12d %12d %7.2fx\n", l, o, q, (o > 0 ? q / o : 0) }'
done
