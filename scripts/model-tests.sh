#!/usr/bin/env bash
# Runs the model tests (random sequences of commands against a model, beside
# the real part) longer than ctest does and with a random seed; ctest runs
# each at a fixed seed and a small size.
#   scripts/model-tests.sh [MODEL [RUNS [SIZE]]]
# MODEL: kept (korzgw's kept state), profile (the dealer's profile round
# trip), downloads (the main window's downloads on notices), or all (the
# default). RUNS and SIZE default to each model's own. RC_SEED=N repeats a
# seed. A failure prints the shortest sequence found and the RC_PARAMS that
# reproduces it. Builds what it runs first (into build/, or $KORZ_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${KORZ_BUILD_DIR:-build}"
WHICH="${1:-all}"
# name, test program, its filter, default runs, default size
MODELS=(
  "kept test_gateway KorzgwKeptStateModel.* 100 60"
  "profile test_core ProfileLife.EveryLoginAndLogoutEndsAsTheModelPredicts 300 100"
  "downloads test_core NoticeDownloadsModel.* 2000 200"
)
SEED="${RC_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}"
ran=0
for row in "${MODELS[@]}"; do
  read -r name program filter runs size <<<"$row"
  [ "$WHICH" = all ] || [ "$WHICH" = "$name" ] || continue
  runs="${2:-$runs}"
  size="${3:-$size}"
  KORZ_BUILD_DIR="$BUILD_DIR" ./scripts/build.sh --quiet --target "$program"
  echo "model $name: seed $SEED, $runs runs of size $size (RC_SEED=$SEED repeats them)"
  RC_PARAMS="seed=$SEED max_success=$runs max_size=$size" QT_QPA_PLATFORM=offscreen \
    TZ=Asia/Taipei "$BUILD_DIR/bin/$program" --gtest_filter="$filter"
  ran=1
done
if [ "$ran" = 0 ]; then
  echo "model-tests.sh: no model named $WHICH (kept, profile, downloads or all)" >&2
  exit 2
fi
