#!/usr/bin/env python3
"""An interrupted run leaves only whole files.

tarnwick-cli widen -d converts a generated 64 MiB chunk; as soon as anything
appears in the output folder (the temporary file of the save), the run is
sent SIGINT, as Ctrl+C on a terminal does, or SIGTERM; and so again after
fixed delays from the start. Afterwards the folder
must hold nothing, or the whole converted chunk: no partial file, no
temporary file left beside the target.

  interrupted_run.py --cli CLI --work DIR
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

import luachunk
from luachunk import Function, Header, Num32, single_bits


def large_chunk(repeats):
    """(single chunk, its widened chunk): one function whose 1024 number
    constants are repeated `repeats` times, spliced in as bytes."""
    header = Header(0x51, True, 4, 8, 4, 4)
    main = Function(source=b"@large.lua\x00", code=[0x0080001E],
                    constants=[Num32(single_bits(i * 0.25)) for i in range(1024)])
    pair = []
    for size in (4, 8):
        tags = []
        chunk = luachunk.write_chunk(luachunk.with_number_size(header, size), main, tags)
        first, end = tags[0], tags[-1] + 1 + size
        count = (1024 * repeats).to_bytes(4, "little")
        pair.append(chunk[:first - 4] + count + chunk[first:end] * repeats + chunk[end:])
    return pair


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True, nargs="+")
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    source = os.path.join(args.work, "in")
    os.makedirs(source)
    chunk, whole = large_chunk(13 * 1024)
    with open(os.path.join(source, "large.lub"), "wb") as f:
        f.write(chunk)

    failures = []
    # Stopped as soon as anything appears in the output folder, and after
    # fixed delays (a temporary file may never show a name while written).
    for sig in (signal.SIGINT, signal.SIGTERM):
        for delay in (None, 0.02, 0.1, 0.25):
            case = f"{sig.name} {'at the first entry' if delay is None else f'after {delay} s'}"
            out = os.path.join(args.work, f"out-{sig.name}-{delay}")
            run = subprocess.Popen([*args.cli, "widen", "-q", "-d", out, source],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            sent = False
            start = time.monotonic()
            deadline = start + 120
            while run.poll() is None and time.monotonic() < deadline:
                due = (os.path.isdir(out) and os.listdir(out)) if delay is None \
                    else time.monotonic() - start >= delay
                if due:
                    run.send_signal(sig)
                    sent = True
                    break
                time.sleep(0.0005)
            run.wait(timeout=120)
            left = sorted(os.listdir(out)) if os.path.isdir(out) else []
            partial = [n for n in left
                       if open(os.path.join(out, n), "rb").read() != whole or n != "large.lub"]
            verdict = "ok" if not partial else "FAILED"
            print(f"{case} {'while the run went on' if sent else 'too late: run had ended'}: "
                  f"exit {run.returncode}, left {left or 'nothing'}: {verdict}")
            if partial:
                failures.append(f"{case}: left {partial} beside or in place of the whole output")
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
