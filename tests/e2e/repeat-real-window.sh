#!/usr/bin/env bash
# The real-window test (real-window.sh) COUNT times in a row on one build, for
# races that show only now and then: each run's result and the machine's load
# at its start, then the number that failed; exit status 1 if any did. A
# failed run's output is kept in the folder printed at the end. Not run by CI.
# A sanitizer build runs with the sanitize test preset's options.
#   repeat-real-window.sh <build folder, e.g. build/sanitize> [COUNT, default 20]
set -euo pipefail
build=${1:?usage: repeat-real-window.sh <build folder> [count]}
count=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program="$build/app/Tarnwick"
[ -x "$program" ] || { echo "no program at $program (build the Tarnwick target first)" >&2; exit 2; }
if grep -q 'fsanitize=[^ ]*address' "$build/CMakeCache.txt" 2>/dev/null; then
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
    export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi

logs=$(mktemp -d)
failed=0
for run in $(seq "$count"); do
    load=$(cut -d' ' -f1 /proc/loadavg)
    start=$(date +%s%N)
    if timeout 120 "$here/real-window.sh" "$program" >"$logs/run-$run.log" 2>&1; then
        result=passed
        rm -f "$logs/run-$run.log"
    else
        result="FAILED: $(grep -m1 'FAILED' "$logs/run-$run.log" || tail -n1 "$logs/run-$run.log")"
        failed=$((failed + 1))
    fi
    tenths=$((($(date +%s%N) - start) / 100000000))
    printf 'run %2d/%d  load %5s  %3d.%d s  %s\n' "$run" "$count" "$load" $((tenths / 10)) $((tenths % 10)) "$result"
done
echo "$build: $failed of $count runs failed (load average now: $(cut -d' ' -f1-3 /proc/loadavg))"
if [ "$failed" -gt 0 ]; then
    echo "the failed runs' output: $logs"
    exit 1
fi
rmdir "$logs"
