#!/usr/bin/env bash
# Builds Tarnwick in release mode and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target Tarnwick

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Tarnwick is built (build/default/app/Tarnwick) but cannot start: no graphical display (DISPLAY or WAYLAND_DISPLAY) is set."
    exit 1
fi
exec build/default/app/Tarnwick
