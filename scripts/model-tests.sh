#!/usr/bin/env bash
# Runs the model tests (random sequences of commands against a model, beside
# the real part) longer than ctest does and with a random seed:
#   scripts/model-tests.sh [RUNS [SIZE]]     (default 100 runs of size 60)
# RC_SEED=N repeats a seed. A failure prints the shortest sequence found and
# the RC_PARAMS that reproduces it. Needs a build (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${KORZ_BUILD_DIR:-build}"
RUNS="${1:-100}"
SIZE="${2:-60}"
SEED="${RC_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}"
echo "model tests: seed $SEED, $RUNS runs of size $SIZE (RC_SEED=$SEED repeats them)"
QT_QPA_PLATFORM=offscreen RC_PARAMS="seed=$SEED max_success=$RUNS max_size=$SIZE" \
  "$BUILD_DIR/bin/test_gateway" --gtest_filter='KorzgwKeptStateModel.*'
