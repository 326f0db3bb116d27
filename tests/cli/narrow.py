#!/usr/bin/env python3
"""Narrows a chunk that luac5.1 wrote to single numbers.

    narrow.py COMPILED SINGLE EXPECTED

SINGLE gets the chunk with every number constant rewritten as the nearest
single and the header's number width set to 4; EXPECTED gets what widening
SINGLE must give: COMPILED with every constant replaced by the double of that
single (COMPILED itself where every constant is exact). Prints
"constants N exact M" and exits 0 when all are exact, 3 when some are not.
"""

import sys

import luachunk


def main():
    compiled_path, single_path, expected_path = sys.argv[1:4]
    compiled = open(compiled_path, "rb").read()
    header, main_function = luachunk.read_chunk(compiled)
    if luachunk.write_chunk(header, main_function) != compiled:
        sys.exit(f"{compiled_path}: this narrower does not write the chunk back as it read it")
    if header.number_size != 8:
        sys.exit(f"{compiled_path}: numbers are not 8 bytes")
    total, exact = luachunk.narrow(main_function)
    with open(single_path, "wb") as out:
        out.write(luachunk.write_chunk(luachunk.with_number_size(header, 4), main_function))
    expected = luachunk.write_chunk(header, main_function)
    with open(expected_path, "wb") as out:
        out.write(expected)
    if (expected == compiled) != (total == exact):
        sys.exit(f"{compiled_path}: exactness and bytes disagree")
    print(f"constants {total} exact {exact}")
    sys.exit(0 if total == exact else 3)


if __name__ == "__main__":
    main()
