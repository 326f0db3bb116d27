#!/usr/bin/env python3
"""`tarnwick-cli widen --answers ask` through a pseudo-terminal.

Sessions are typed as a user would: at each prompt the text shown must be the
window's own for that candidate (BuildPrompt, as the window's conversion
records it), and the answer is a key: y, n, c or Enter (Yes). Afterwards the
window's conversion is fed the same answers; the file the session wrote must
be its image, byte for byte.

  ask_terminal.py --cli CLI --window-conversion HELPER --work DIR
"""

import argparse
import os
import pty
import re
import select
import subprocess
import sys
import termios
import time

from narrow import narrow_chunk

PROMPT = re.compile(rb"Replace 0x([0-9A-F]{8}) : ")


class Session:
    """One run of the program on a pseudo-terminal, answered by `decide(index, offset)`."""

    def __init__(self, argv, env):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execvpe(argv[0], argv, env)
        self.shown = b""

    def read(self, wait):
        """Reads what the program shows within `wait` seconds; False at its end."""
        ready, _, _ = select.select([self.fd], [], [], wait)
        if not ready:
            return True
        try:
            part = os.read(self.fd, 65536)
        except OSError:  # EIO: the program closed the terminal
            return False
        if not part:
            return False
        self.shown += part
        return True

    def settle(self, quiet=0.3, limit=30.0):
        """Reads until nothing more comes for `quiet` seconds; False at the program's end."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            before = len(self.shown)
            if not self.read(quiet):
                return False
            if len(self.shown) == before:
                return True
        raise TimeoutError("the program kept writing")

    def type(self, key):
        """y, n, c or "" for Enter, as the terminal's mode wants them."""
        line_mode = termios.tcgetattr(self.fd)[3] & termios.ICANON
        os.write(self.fd, key.encode() + (b"\r" if line_mode or not key else b""))

    def finish(self):
        while self.read(1.0):
            pass
        _, status = os.waitpid(self.pid, 0)
        return os.waitstatus_to_exitcode(status)


def run_session(cli, chunk, out, options, env, decide):
    """Types the answers `decide` gives; returns (exit code, [(offset, key)], [shown prompt texts])."""
    session = Session([*cli, "widen", chunk, "-o", out, "--answers", "ask", *options],
                      {**os.environ, **env})
    answered, texts, start = [], [], 0
    while True:
        alive = session.settle()
        found = PROMPT.search(session.shown, start)
        if not found:
            if not alive:
                break
            continue
        if not alive:
            texts.append(session.shown[found.start():])
            break
        offset = int(found.group(1), 16)
        texts.append(session.shown[found.start():])
        key = decide(len(answered), offset)
        answered.append((offset, key))
        start = len(session.shown)
        session.type(key)
        if len(answered) > 10000:
            raise RuntimeError("too many prompts")
    return session.finish(), answered, texts


def normalised(text):
    return text.replace(b"\r", b"").decode("utf-8", errors="replace")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True, nargs="+")
    parser.add_argument("--window-conversion", required=True, nargs="+")
    parser.add_argument("--work", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    at = lambda name: os.path.join(args.work, name)

    compiled = at("compiled.luac")
    subprocess.run(["luac5.1", "-o", compiled, args.source], check=True)
    narrowed = narrow_chunk(open(compiled, "rb").read(), args.source)
    chunk = at("single.luac")
    open(chunk, "wb").write(narrowed.single)
    constants = set(narrowed.tags)

    keys_cycle = ["y", "", "n", "n"]
    sessions = [
        # name, options, environment, decimal separator, answer for (index, offset), expected
        ("mixed keys, Cancel at the 9th prompt, --offset 40", ["--offset", "40"],
         {"LC_ALL": "C"}, ".", 40,
         lambda i, o: "c" if i == 8 else keys_cycle[i % 4]),
        ("the constants answered y, the rest n, decimal comma, --fix-header", ["--fix-header"],
         {"LC_ALL": "de_DE.UTF-8", "LANG": "de_DE.UTF-8"}, ",", 0,
         lambda i, o: "y" if o in constants else "n"),
        ("Enter at every prompt", [], {"LC_ALL": "C"}, ".", 0,
         lambda i, o: ""),
    ]
    failures = []
    for number, (name, options, env, separator, threshold, decide) in enumerate(sessions):
        out = at(f"session{number}.luac")
        code, answered, texts = run_session(args.cli, chunk, out, options, env, decide)
        plan = at(f"session{number}.plan")
        with open(plan, "w") as f:
            for offset, key in answered:
                f.write(f"0x{offset:08X} {key or 'y'}\n")
        expected_path, prompts_path = at(f"session{number}.window"), at(f"session{number}.prompts")
        subprocess.run([*args.window_conversion, chunk, plan, expected_path, "--offset", str(threshold),
                        "--prompts", prompts_path, "--decimal-separator", separator], check=True)
        prompts = open(prompts_path, "rb").read().split(b"\0")[:-1]
        problems = []
        if code != 0:
            problems.append(f"exit {code}")
        if len(prompts) != len(answered):
            problems.append(f"{len(answered)} prompts answered on the terminal, the window asks {len(prompts)}")
        for i, (prompt, shown) in enumerate(zip(prompts, texts)):
            want = normalised(prompt).rstrip()
            if want not in normalised(shown):
                problems.append(f"prompt {i + 1} shows\n{normalised(shown)!r}\nthe window's is\n{want!r}")
                break
        if not os.path.exists(out):
            problems.append("no output file")
        else:
            expected = open(expected_path, "rb").read()
            if "--fix-header" in options:
                expected = narrowed.expected  # every constant answered Yes: the double chunk
            if open(out, "rb").read() != expected:
                problems.append("the file written is not the window's conversion for the same answers")
        if separator == "," and not any(b"," in t.split(b"\n")[0] for t in texts if t):
            problems.append("no decimal comma in the prompts")
        keys = "".join(k or "." for _, k in answered)
        print(f"{name}: {len(answered)} prompts, keys {keys[:60]}{'...' if len(keys) > 60 else ''}: "
              f"{'ok' if not problems else 'FAILED'}")
        failures += [f"{name}: {p}" for p in problems]
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
