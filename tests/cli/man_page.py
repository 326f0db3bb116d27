#!/usr/bin/env python3
"""The manual page of tarnwick-cli renders without warnings and names every
command and option that the program's --help names.

  man_page.py PAGE CLI
"""

import re
import subprocess
import sys

page, cli = sys.argv[1:3]
problems = []
rendered = subprocess.run(["groff", "-man", "-ww", "-Tutf8", page], capture_output=True, text=True)
if rendered.returncode != 0 or rendered.stderr:
    problems.append(f"groff warns: {rendered.stderr.strip()}")
text = re.sub(r".\x08", "", rendered.stdout)  # overstrike (bold, underline) left out
help_text = subprocess.run([cli, "--help"], capture_output=True, text=True, check=True).stdout
names = set(re.findall(r"(?<![\w-])--?[a-z][a-z-]*", help_text))
names |= {m.split()[0] for m in re.findall(r"^  ([a-z][a-z-]+ )", help_text, re.M)}
for section in ("SYNOPSIS", "COMMANDS", "OPTIONS", "EXIT STATUS", "EXAMPLES"):
    if not re.search(rf"^{section}$", text, re.M):
        problems.append(f"no {section} section")
for name in sorted(names):
    if not re.search(rf"(?<![\w-]){re.escape(name)}(?![\w-])", text):
        problems.append(f"--help names {name}, the manual page does not")
for problem in problems:
    print("FAIL:", problem)
print(f"{len(names)} commands and options of --help checked in the manual page")
sys.exit(1 if problems else 0)
