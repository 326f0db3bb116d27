#!/usr/bin/env bash
# Builds Tarnwick in release mode and runs every test (core, platform, window,
# the real-window test under Xvfb, and tarnwick-cli convert against real Lua
# builds, which build-real-lua.sh makes or finds in its cache first).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --for=test
bash scripts/build-real-lua.sh >/dev/null
cmake --preset default
cmake --build --preset default
ctest --preset default
