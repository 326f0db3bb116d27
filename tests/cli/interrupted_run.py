#!/usr/bin/env python3
"""An interrupted run leaves only whole files.

tarnwick-cli widen -d converts a generated 64 MiB chunk; as soon as anything
appears in the output folder (the temporary file of the save), the run is
sent SIGINT, as Ctrl+C on a terminal does, or SIGTERM. Afterwards the folder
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


def large_chunk(constants):
    header = Header(0x51, True, 4, 8, 4, 4)
    main = Function(source=b"@large.lua\x00", code=[0x0080001E],
                    constants=[Num32(single_bits(i * 0.25)) for i in range(1024)])
    small = luachunk.write_chunk(header, main)
    # The same chunk with the constants repeated: count and bytes patched.
    one = b"".join(b"\x03" + (single_bits(i * 0.25)).to_bytes(4, "little") for i in range(1024))
    at = small.index(one)
    count = len(one) // 5 * (constants // 1024)
    return (small[:at - 4] + count.to_bytes(4, "little") + one * (constants // 1024)
            + small[at + len(one):]), count


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True, nargs="+")
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    source = os.path.join(args.work, "in")
    os.makedirs(source)
    chunk, _ = large_chunk(13 * 1024 * 1024)
    with open(os.path.join(source, "large.lub"), "wb") as f:
        f.write(chunk)
    header, main_function = luachunk.read_chunk(chunk)
    whole = luachunk.write_chunk(luachunk.with_number_size(header, 8), main_function)

    failures = []
    for sig in (signal.SIGINT, signal.SIGTERM):
        out = os.path.join(args.work, f"out-{sig.name}")
        run = subprocess.Popen([*args.cli, "widen", "-q", "-d", out, source],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        sent = False
        deadline = time.monotonic() + 120
        while run.poll() is None and time.monotonic() < deadline:
            if os.path.isdir(out) and os.listdir(out):
                run.send_signal(sig)
                sent = True
                break
            time.sleep(0.0005)
        run.wait(timeout=120)
        left = sorted(os.listdir(out)) if os.path.isdir(out) else []
        partial = [n for n in left
                   if open(os.path.join(out, n), "rb").read() != whole or n != "large.lub"]
        verdict = "ok" if not partial else "FAILED"
        print(f"{sig.name} {'while the output was being written' if sent else 'too late: run had ended'}: "
              f"exit {run.returncode}, left {left or 'nothing'}: {verdict}")
        if partial:
            failures.append(f"{sig.name}: left {partial} beside or in place of the whole output")
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
