"""Running tarnwick-cli from the tests, natively or through a wrapper (Wine)."""

import os
import subprocess


class Cli:
    """`command` is the program, or a wrapper and its arguments ending in the
    program; with `windows_paths`, paths passed to it are given as Z:\\..."""

    def __init__(self, command, windows_paths=False):
        # (Paths made absolute: a run may be given a folder of its own to work in.)
        self.command = [os.path.abspath(c) if os.path.exists(c) else c for c in command]
        self.windows_paths = windows_paths

    def path(self, path):
        path = os.path.abspath(path)
        return "Z:" + path.replace("/", "\\") if self.windows_paths else path

    def run(self, *args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, env=None, cwd=None):
        """Runs the program; a str argument starting with '@' is a path, the rest as they are.
        Standard output and error are pipes, unless `stdout` says otherwise."""
        argv = self.command + [self.path(a[1:]) if a.startswith("@") else a for a in args]
        return subprocess.run(argv, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, env=env,
                              cwd=cwd, timeout=600)


def describe(result):
    return (f"exit {result.returncode}\n  stdout: {(result.stdout or b'').decode(errors='replace')!r}"
            f"\n  stderr: {result.stderr.decode(errors='replace')!r}")


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def write_file(path, data):
    """Writes `data` to `path`, making its folder first."""
    if os.path.dirname(path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def temporaries(folder):
    """The program's temporary files left in `folder`."""
    return sorted(n for n in os.listdir(folder) if n.startswith(".tw")) if os.path.isdir(folder) else []


def run_checks(cases, make_case, remove_work=False):
    """The main of a script of named checks: --cli and --work from the
    command line, each (name, check) of `cases` run on make_case(cli, work,
    name), which gathers `problems`; each told. Returns how many failed;
    with `remove_work`, the work folder is removed after."""
    import argparse
    import shutil
    import sys
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True, nargs="+")
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    failed = 0
    for name, check in cases:
        case = make_case(args.cli, args.work, name)
        check(case)
        print(f"{name}: {'ok' if not case.problems else 'FAILED'}")
        for problem in case.problems:
            print("   ", problem)
        failed += bool(case.problems)
    if remove_work:
        shutil.rmtree(args.work, ignore_errors=True)
    return failed
