#!/usr/bin/env bash
# Runs the main window's download model (notices, transfers and their results
# in random order; tests/core/main/NoticeDownloadsTest.cpp) long, with a
# random seed: ctest runs it at a fixed seed and a small size. A failing run
# prints RapidCheck's shrunk sequence and its RC_PARAMS to reproduce it.
#   scripts/downloads_model.sh [CASES [SIZE]]   (default 2000 cases of up to 200 commands)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${KORZ_BUILD_DIR:-build}"
CASES="${1:-2000}"
SIZE="${2:-200}"
SEED="$(od -An -N8 -tu8 /dev/urandom | tr -d ' ')"
echo "seed=$SEED cases=$CASES size=$SIZE"
RC_PARAMS="seed=$SEED max_success=$CASES max_size=$SIZE" QT_QPA_PLATFORM=offscreen \
  "$BUILD_DIR/bin/test_core" --gtest_filter='NoticeDownloadsModel.*'
