#!/usr/bin/env bash
# Installs what is missing, builds, and starts the client.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/packages.sh
./scripts/build.sh
BUILD_DIR="${KORZ_BUILD_DIR:-build}"
BIN="$PWD/$BUILD_DIR/bin"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running KORZClient under Xvfb."
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$BIN/KORZClient" "$@"
fi
exec "$BIN/KORZClient" "$@"
