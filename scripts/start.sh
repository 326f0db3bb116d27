#!/usr/bin/env bash
# Builds Tarnwick in release mode and starts it. Installs and builds only what
# the program needs: no test framework, no benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --for=start
cmake --preset default -DTARNWICK_TESTS=OFF >/dev/null
cmake --build --preset default --target Tarnwick

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Tarnwick is built (build/default/app/Tarnwick) but cannot start: no graphical display (DISPLAY or WAYLAND_DISPLAY) is set."
    exit 1
fi
exec build/default/app/Tarnwick
