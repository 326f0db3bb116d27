#!/usr/bin/env bash
# Builds the release build and runs every benchmark; each prints its figures
# and the ratios against its baseline measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench --target bench_scan bench_prompts bench_open_save bench_startup

for bench in bench_scan bench_prompts bench_open_save bench_startup; do
    echo "== $bench =="
    "build/bench/bench/$bench"
done
