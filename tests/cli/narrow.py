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
from dataclasses import dataclass

import luachunk


@dataclass
class Narrowed:
    single: bytes      # the chunk with single numbers
    expected: bytes    # what widening `single` must give
    constants: int
    exact: int
    tags: list         # offsets of the number constants' type bytes in `single`


def narrow_chunk(compiled, name):
    header, main_function = luachunk.read_chunk(compiled)
    if luachunk.write_chunk(header, main_function) != compiled:
        raise luachunk.ChunkError(f"{name}: this narrower does not write the chunk back as it read it")
    if header.number_size != 8:
        raise luachunk.ChunkError(f"{name}: numbers are not 8 bytes")
    total, exact = luachunk.narrow(main_function)
    tags = []
    single = luachunk.write_chunk(luachunk.with_number_size(header, 4), main_function, tags)
    expected = luachunk.write_chunk(header, main_function)
    if (expected == compiled) != (total == exact):
        raise luachunk.ChunkError(f"{name}: exactness and bytes disagree")
    return Narrowed(single, expected, total, exact, tags)


def main():
    compiled_path, single_path, expected_path = sys.argv[1:4]
    try:
        narrowed = narrow_chunk(open(compiled_path, "rb").read(), compiled_path)
    except luachunk.ChunkError as error:
        sys.exit(str(error))
    open(single_path, "wb").write(narrowed.single)
    open(expected_path, "wb").write(narrowed.expected)
    print(f"constants {narrowed.constants} exact {narrowed.exact}")
    sys.exit(0 if narrowed.constants == narrowed.exact else 3)


if __name__ == "__main__":
    main()
