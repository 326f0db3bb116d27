#!/usr/bin/env python3
"""Peak memory of tarnwick-cli's plan route against the structure's own.

On one generated 5.1 chunk of --mib MiB (every 5 bytes a number constant, so
its plan has a line per 5 bytes), each round runs, in an order that rotates:
  auto   widen IN -o OUT                  (the structure answers)
  plan   plan IN > PLAN
  ask    widen --answers PLAN IN -o OUT   (the window's scan with the plan's answers)
and takes each run's peak resident set from GNU time (not from wait4, whose
ru_maxrss would count this script's memory too: see cli_bench.run).
Printed per command: input and output bytes (the output of plan is the plan
text), the peak's median (min-max) over the rounds, and the peak over input
plus output; with the machine and the load.

  plan_memory.py --cli PATH [--work DIR] [--rounds N] [--mib N]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cli_bench import PEAK_FILE, machine, numbers_chunk  # noqa: E402


def peak_rss(command, stdout_path=None):
    """Runs `command` under GNU time; returns its peak resident set in bytes."""
    with open(stdout_path or os.devnull, "wb") as out:
        child = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", PEAK_FILE, *command],
                               stdout=out, stderr=subprocess.PIPE)
    if child.returncode != 0:
        sys.exit(f"{' '.join(command)}: exit {child.returncode}: {child.stderr.decode(errors='replace')}")
    with open(PEAK_FILE) as f:
        return int(f.read().split()[-1]) * 1024  # KiB


def spread(values):
    mib = [v / 2**20 for v in values]
    return f"{statistics.median(mib):8.1f} MiB ({min(mib):.1f}-{max(mib):.1f})"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", default="build/bench/plan-memory")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--mib", type=int, default=256)
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    # Every constant is 5 bytes: a tag and a single.
    constants = args.mib * 1024 * 1024 // 5
    size = numbers_chunk(os.path.join(work, "in"), constants)
    chunk = os.path.join(work, "in", "numbers.lub")
    plan, out = os.path.join(work, "large.plan"), os.path.join(work, "out.lub")

    print(f"machine: {machine()}")
    print(f"load average at start: {open('/proc/loadavg').read().strip()}")
    print(f"chunk: {size} bytes, {constants} number constants; rounds: {args.rounds}, "
          "commands in rotating order; median (min-max)")
    commands = {
        "auto": ([args.cli, "widen", "--quiet", chunk, "-o", out], None, out),
        "plan": ([args.cli, "plan", chunk], plan, plan),
        "ask": ([args.cli, "widen", "--quiet", "--answers", plan, chunk, "-o", out], None, out),
    }
    peaks = {name: [] for name in commands}
    outputs = {}
    peak_rss(commands["plan"][0], plan)  # the plan that "ask" reads, before the first round
    for r in range(args.rounds):
        names = list(commands)
        for name in names[r % 3:] + names[:r % 3]:
            command, stdout_path, output = commands[name]
            peaks[name].append(peak_rss(command, stdout_path))
            outputs[name] = os.path.getsize(output)
    for name in commands:
        inputs = size + (outputs["plan"] if name == "ask" else 0)
        total = size + outputs[name]
        print(f"  {name:5s} input {size} bytes{' + plan ' + str(outputs['plan']) if name == 'ask' else ''}, "
              f"output {outputs[name]} bytes: peak {spread(peaks[name])}, "
              f"{statistics.median(peaks[name]) / total:.3f} x (chunk + output)"
              + (f", {statistics.median(peaks[name]) / (inputs + outputs[name]):.3f} x (chunk + plan + output)"
                 if name == "ask" else ""))
    print(f"load average at end: {open('/proc/loadavg').read().strip()}")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
