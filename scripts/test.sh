#!/usr/bin/env bash
# Builds Tarnwick in release mode and runs every test (core, platform, window,
# and the real-window test under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --for=test
cmake --preset default
cmake --build --preset default
ctest --preset default
