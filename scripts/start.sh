#!/usr/bin/env bash
# Builds Tarnwick in release mode and starts it. Installs and builds only what
# the program needs: no test framework, no benchmarks. Its build folder,
# build/app, is its own, so that this and test.sh never reconfigure each other's.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --for=start
cmake --preset app >/dev/null
cmake --build --preset app --target Tarnwick

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Tarnwick is built (build/app/app/Tarnwick) but cannot start: no graphical display (DISPLAY or WAYLAND_DISPLAY) is set."
    exit 1
fi
exec build/app/app/Tarnwick
