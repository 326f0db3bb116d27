#!/usr/bin/env bash
# Builds Tarnwick and tarnwick-cli in release mode and starts the window.
# Installs and builds only what the programs need: no test framework, no
# benchmarks. Its build folder, build/app, is its own, so that this and
# test.sh never reconfigure each other's; `cmake --install build/app` installs
# what it built.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --for=start
cmake --preset app >/dev/null
cmake --build --preset app --target Tarnwick tarnwick-cli
echo "Built build/app/app/Tarnwick (the window) and build/app/cli/tarnwick-cli (the command line)."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Tarnwick is built (build/app/app/Tarnwick) but cannot start: no graphical display (DISPLAY or WAYLAND_DISPLAY) is set."
    exit 1
fi
exec build/app/app/Tarnwick
