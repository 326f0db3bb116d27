#!/usr/bin/env bash
# Builds the release build with the benchmarks and runs every one of them;
# each prints its figures, the machine it ran on, its load, and the ratios
# against its baseline measured in the same run. The window benchmarks run on
# the offscreen platform and on xcb under a private Xvfb.
#   bash scripts/bench.sh [benchmark ...]    (default: all)
# BENCH_BUILD_DIR (default build/bench) holds the build; the whole-program
# benchmark reads TARNWICK_BENCH_DIR, TARNWICK_BENCH_ROUNDS, TARNWICK_BENCH_SIZES_MIB.
# bench_cli times tarnwick-cli widen -d and convert -d against cp -r and sync
# and dd (bench/cli/cli_bench.py), in TARNWICK_BENCH_CLI_DIR (default
# build/bench/cli-bench; another file system's folder measures that one),
# idle TARNWICK_BENCH_CLI_PAUSE seconds (default 0) before each run; bench_flush measures the ways to flush a
# batch of new files against each other (bench/FlushBench.cpp); bench_chunk
# times the chunk conversion alone on a large chunk in memory (bench/ChunkBench.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BENCH_BUILD_DIR:-build/bench}
all=(bench_scan bench_prompts bench_chunk bench_whole_program bench_startup bench_prompt_latency bench_flush bench_cli)
selected=("$@")
[ ${#selected[@]} -gt 0 ] || selected=("${all[@]}")

bash scripts/install-deps.sh --for=bench
# bench_cli's chunks come from real float builds of luac (and qemu-ppc's).
case " ${selected[*]} " in *" bench_cli "*) bash scripts/install-deps.sh --for=reallua ;; esac
cmake --preset bench -B "$build" >/dev/null
# bench_cli is a script over the program tarnwick-cli.
targets=("${selected[@]/#bench_cli/tarnwick-cli}")
cmake --build "$build" -j2 --target "${targets[@]}"

# A private X server for the xcb runs, stopped again whichever way this ends.
xvfb_pid=
stop_xvfb() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi; }
trap stop_xvfb EXIT
start_xvfb() {
    local display
    for display in $(seq 90 140); do
        [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ] && continue
        Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 50); do
            if DISPLAY=":$display" xdpyinfo >/dev/null 2>&1; then
                export DISPLAY=":$display"
                return 0
            fi
            sleep 0.1
        done
        stop_xvfb
        xvfb_pid=
    done
    echo "no X display for the xcb runs" >&2
    return 1
}

run() {
    echo
    echo "== $* =="
    echo "$(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
    "$@"
}

for bench in "${selected[@]}"; do
    program="$build/bench/$bench"
    case "$bench" in
    bench_scan | bench_prompts | bench_chunk)
        run "$program" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true ;;
    bench_whole_program)
        QT_QPA_PLATFORM=offscreen run "$program" ;;
    bench_startup | bench_prompt_latency)
        QT_QPA_PLATFORM=offscreen run "$program"
        if [ -z "$xvfb_pid" ]; then start_xvfb; fi
        QT_QPA_PLATFORM=xcb run "$program" ;;
    bench_flush)
        for shape in "--folders one" "--folders each" "--folders one --dirty-mib 1024" "--files 1 --size 90000000"; do
            # shellcheck disable=SC2086 # the shape's words are its options
            run "$program" "$build/flush-bench" --rounds 7 $shape
        done ;;
    bench_cli)
        run python3 bench/cli/cli_bench.py --cli "$build/cli/tarnwick-cli" \
            --work "${TARNWICK_BENCH_CLI_DIR:-$build/cli-bench}" --pause "${TARNWICK_BENCH_CLI_PAUSE:-0}" ;;
    *)
        echo "unknown benchmark $bench" >&2
        exit 2 ;;
    esac
done
