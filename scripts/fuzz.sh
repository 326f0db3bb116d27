#!/usr/bin/env bash
# Builds the libFuzzer targets (sanitize preset: clang, ASan + UBSan) and runs
# each for a bounded time from seeds made by fuzz/make_seeds.py plus the corpus
# kept in build/fuzz/<target>/corpus. Exits non-zero when any target finds
# something; the input that did it lands in build/fuzz/<target>/artifacts/.
#
#   bash scripts/fuzz.sh [extra cmake configure arguments]
#   FUZZ_SECONDS=300 bash scripts/fuzz.sh     # longer runs (default 60 s each)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
targets=(fuzz_widen fuzz_prompt fuzz_chunk)
build=build/sanitize

bash scripts/install-deps.sh --for=sanitize
if [ ! -f "$build/CMakeCache.txt" ] || [ $# -gt 0 ]; then
    cmake --preset sanitize "$@"
fi
cmake --build "$build" -j 2 --target "${targets[@]}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

failed=()
summary=()
for t in "${targets[@]}"; do
    work="build/fuzz/$t"
    rm -rf "$work/seeds"
    mkdir -p "$work/corpus" "$work/artifacts"
    python3 fuzz/make_seeds.py "$t" "$work/seeds"
    echo "== $t: ${seconds} s =="
    status=0
    "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
        "$work/corpus" "$work/seeds" > "$work/log" 2>&1 || status=$?
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
    if [ "$status" -ne 0 ]; then
        failed+=("$t")
        echo "$t FAILED (exit $status); last lines of $work/log:"
        tail -n 40 "$work/log"
        summary+=("$t: FAILED after ${execs:-?} executions, see $work/artifacts/")
    else
        summary+=("$t: ${execs:-?} executions, no finding")
    fi
done

echo "== fuzz summary =="
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found problems in: ${failed[*]}"
    exit 1
fi
