#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/packages.sh
# A warning in the project's own code fails the build here (and in CI).
KORZ_WERROR=ON ./scripts/build.sh
BUILD_DIR="${KORZ_BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
# Twice as many tests as cores: the end-to-end tests spend much of their time
# waiting for korzgw and the client's event loop.
ctest --output-on-failure -j"$(($(nproc) * 2))" --timeout 300
cd - >/dev/null
# Every bench of the build once at a small size: one that no longer runs or
# fails a check fails here (its goals are not judged at that size). About a
# minute on two cores.
./scripts/bench_smoke.sh
