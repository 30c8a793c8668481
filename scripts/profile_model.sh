#!/usr/bin/env bash
# Runs the model of the dealer's profile (ProfileLife.* in test_core_model)
# long, with a random seed; ctest runs it at a fixed seed and a small size.
#   scripts/profile_model.sh [sequences] [size] [seed]
# (defaults 2000 sequences of size up to 100, a seed from /dev/urandom).
# A failure prints the shortest sequence found and its RC_PARAMS reproduce=...
# Builds test_core_model first (into build/, or $KORZ_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${KORZ_BUILD_DIR:-build}"
RUNS="${1:-2000}"
SIZE="${2:-100}"
SEED="${3:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}"
KORZ_BUILD_DIR="$BUILD_DIR" ./scripts/build.sh --quiet --target test_core_model
echo "seed=$SEED sequences=$RUNS size=$SIZE"
RC_PARAMS="seed=$SEED max_success=$RUNS max_size=$SIZE" QT_QPA_PLATFORM=offscreen \
  TZ=Asia/Taipei exec "$BUILD_DIR/bin/test_core_model" --gtest_filter='ProfileLife.*'
