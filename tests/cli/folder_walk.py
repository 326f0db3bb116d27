#!/usr/bin/env python3
"""tarnwick-cli's walk of a folder argument when parts of it cannot be read.

One table of named rows; each builds a folder beside a good chunk, runs
`widen -d OUT FOLDER` once and checks the exit status, every file below OUT
and what the run said. Rows about permissions run the program as user nobody
when the tests run as root (root reads every file), from a copy of it in a
folder of /tmp that nobody can reach.

  folder_walk.py --work DIR --cli CLI
"""

import argparse
import os
import shutil
import stat
import subprocess
import tempfile

from cli_table import LUAC51, Table, chunk_pair, files_below
from clirun import describe

NOBODY = 65534
SINGLE, DOUBLE = chunk_pair(LUAC51)


def write(path, data=SINGLE):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def deep_tree(base):
    """A folder whose path is just under PATH_MAX, holding a chunk whose path is
    beyond it and a folder (with a chunk) beyond it; made with relative calls,
    as no absolute name reaches them. Returns the deepest folder's path."""
    limit = os.pathconf("/", "PC_PATH_MAX")
    folder = os.path.abspath(base)
    fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        while len(folder) < limit - 100:
            name = "d" * min(250, limit - 100 - len(folder))
            os.mkdir(name, dir_fd=fd)
            inner = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
            os.close(fd)
            fd, folder = inner, folder + "/" + name
        for name in ("far-" + "f" * 200 + ".lub", "g" * 250 + "/inside.lub"):
            at = fd
            if "/" in name:
                sub, name = name.split("/")
                os.mkdir(sub, dir_fd=fd)
                at = os.open(sub, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
            out = os.open(name, os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=at)
            os.write(out, SINGLE)
            os.close(out)
            if at != fd:
                os.close(at)
    finally:
        os.close(fd)
    return folder


def unreadable_file(tree):
    write(os.path.join(tree, "secret.lub"))
    os.chmod(os.path.join(tree, "secret.lub"), 0)


def unreadable_folder(tree):
    write(os.path.join(tree, "sub/ok.lub"))
    write(os.path.join(tree, "locked/c.lub"))
    os.chmod(os.path.join(tree, "locked"), 0)


def listed_not_entered(tree):
    write(os.path.join(tree, "listed/c.lub"))
    os.chmod(os.path.join(tree, "listed"), stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)


def links(tree):
    write(os.path.join(os.path.dirname(tree), "elsewhere/far.lub"))
    os.symlink("../elsewhere", os.path.join(tree, "to-folder"))
    os.symlink("../elsewhere/far.lub", os.path.join(tree, "to-chunk.lub"))
    os.symlink("nowhere.lub", os.path.join(tree, "dangling.lub"))


def package_tree(tree):
    """Forty folders of a chunk each (enough to be listed on several threads),
    one with a folder inside it, one locked."""
    for i in range(40):
        write(os.path.join(tree, f"pkg{i:02}/c.lub"))
    write(os.path.join(tree, "pkg05/sub/deep.lub"))
    os.chmod(os.path.join(tree, "pkg20"), 0)


PACKAGE_OUTPUTS = {**{f"pkg{i:02}/c.lub": DOUBLE for i in range(40) if i != 20},
                   "pkg05/sub/deep.lub": DOUBLE}

LONG_FIRST_LINE = b"#!/usr/bin/env lua " + b"x" * 100000 + b"\n"


def first_lines(tree):
    write(os.path.join(tree, "script.lub"), LONG_FIRST_LINE + SINGLE)
    write(os.path.join(tree, "only-a-line.lub"), LONG_FIRST_LINE[:-1])


# name, makes the tree (beside good.lub), needs another user than root, extra
# arguments, exit status, files below OUT besides good.lub, words the run
# says (on either stream), words it must not say.
ROWS = [
    ("a file without read permission fails with the system's reason, the chunk beside it "
     "converted", unreadable_file, True, [], 1, {},
     ["secret.lub: Permission denied", "failed 1"], ["not a Lua chunk"]),
    ("with -q the unreadable file is still told", unreadable_file, True, ["-q"], 1, {},
     ["secret.lub: Permission denied"], ["converted"]),
    ("an unreadable subfolder fails by its own name, the chunks beside it converted",
     unreadable_folder, True, [], 1, {"sub/ok.lub": DOUBLE},
     ["/in/locked: cannot read the folder: Permission denied", "converted 2", "failed 1"],
     ["/in: cannot read"]),
    ("a folder that lists its names but cannot be entered: its file fails, the rest converted",
     listed_not_entered, True, [], 1, {},
     ["/in/listed/c.lub: Permission denied", "converted 1", "failed 1"], []),
    ("a package tree of forty folders: every chunk in every folder converted, the locked "
     "one failed by its own name", package_tree, True, [], 1, PACKAGE_OUTPUTS,
     ["/in/pkg20: cannot read the folder: Permission denied", "converted 41", "failed 1"], []),
    ("a link to a folder is listed as skipped and not followed; a link to a chunk converted "
     "at the link's name; a dangling link skipped", links, False, [], 0, {"to-chunk.lub": DOUBLE},
     ["skipped", "to-folder (a link to a folder, not followed)",
      "dangling.lub (not a regular file)", "converted 2"], ["far.lub"]),
    ("a chunk after a first line of 100 000 bytes starting with '#' is found and converted; "
     "such a line alone is no chunk", first_lines, False, [], 0,
     {"script.lub": LONG_FIRST_LINE + DOUBLE}, ["only-a-line.lub (not a Lua chunk)"], []),
    ("a file and a folder whose paths are longer than PATH_MAX fail with the system's reason, "
     "the chunk beside them converted", deep_tree, False, [], 1, {},
     ["f.lub: File name too long", ": cannot read the folder: File name too long",
      "converted 1", "failed 2"], ["not a regular file"]),
]


def as_other_user(cli, scratch):
    """The program's command line as user nobody, from a copy nobody can run."""
    program = os.path.join(scratch, "bin", os.path.basename(cli[-1]))
    os.makedirs(os.path.dirname(program))
    shutil.copy2(cli[-1], program)
    os.chmod(os.path.dirname(program), 0o755)
    return ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
            *cli[:-1], program]


def chown_tree(top, uid):
    for root, folders, files in os.walk(top):
        for name in folders + files:
            os.lchown(os.path.join(root, name), uid, uid)
    os.lchown(top, uid, uid)


def unlock(top):
    """Gives back the permissions that rows take away, so that the tree can go
    (names too long to reach are left to rmtree, which goes folder by folder)."""
    for root, folders, files in os.walk(top):
        for name, mode in [(n, 0o755) for n in folders] + [(n, 0o644) for n in files]:
            path = os.path.join(root, name)
            if not os.path.islink(path) and len(path) < os.pathconf("/", "PC_PATH_MAX"):
                os.chmod(path, mode)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--cli", required=True, nargs="+")
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    as_root = os.geteuid() == 0
    # As root the rows that need another user work in /tmp, which nobody can
    # reach (a build folder may be below /root).
    scratch = tempfile.mkdtemp(prefix="tarnwick-walk-") if as_root else None
    if scratch:
        os.chmod(scratch, 0o755)
    try:
        table = Table(None, args.work)
        other_user = as_other_user(args.cli, scratch) if as_root else args.cli
        for index, (name, make, needs_other_user, extra, status, outputs, says, never) in \
                enumerate(ROWS):
            base = os.path.join(scratch if needs_other_user and as_root else args.work, str(index))
            os.makedirs(base)
            os.chmod(base, 0o755)
            tree, out = os.path.join(base, "in"), os.path.join(base, "out")
            write(os.path.join(tree, "good.lub"))
            make(tree)
            command = args.cli
            if needs_other_user and as_root:
                chown_tree(base, NOBODY)
                command = other_user
            result = subprocess.run([*command, "widen", *extra, "-d", out, tree],
                                    stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
            unlock(base)
            said = (result.stdout + result.stderr).decode(errors="replace")
            wanted = {"good.lub": DOUBLE, **outputs}
            found = files_below(out) if os.path.isdir(out) else {}
            problems = []
            if result.returncode != status:
                problems.append(f"exit {result.returncode}, expected {status}")
            for path in sorted(set(found) | set(wanted)):
                if path not in found:
                    problems.append(f"missing {path}")
                elif path not in wanted:
                    problems.append(f"unexpected {path}")
                elif found[path] != wanted[path]:
                    problems.append(f"wrong bytes in {path}")
            problems += [f"does not say {w!r}" for w in says if w not in said]
            problems += [f"says {w!r}" for w in never if w in said]
            table.verdict(name, problems + ([describe(result)] if problems else []))
            shutil.rmtree(base, ignore_errors=True)
    finally:
        if scratch:
            shutil.rmtree(scratch, ignore_errors=True)
    table.finish()


if __name__ == "__main__":
    main()
