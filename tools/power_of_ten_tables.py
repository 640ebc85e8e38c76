#!/usr/bin/env python3
"""Writes src/textio/power_of_ten_tables.cpp: the powers of ten of the scaling
as the extended values nearest to them (64-bit significand, ties to even),
computed with Python's exact integers.

    python3 tools/power_of_ten_tables.py > src/textio/power_of_ten_tables.cpp
    python3 tools/power_of_ten_tables.py --check src/textio/power_of_ten_tables.cpp

--check compares a file with what the script writes and fails on any
difference.
"""
import sys

from generated import write_or_check

BIAS = 16383
TABLES = [
    # array, its count constant, entries, power step, comment above the table
    ("smallPowersOfTen", "SmallPowerCount", 32, 1, None),
    ("mediumPowersOfTen", "MediumPowerCount", 16, 32,
     "// Entry 0 is 1, so that the index is j of 10^(32j)."),
    ("largePowersOfTen", "LargePowerCount", 10, 512,
     "// Entry 0 is 1, so that the index is j of 10^(512j)."),
]


def nearest_extended(n):
    """The biased exponent and 64-bit significand nearest to the integer n > 0."""
    e = n.bit_length() - 1
    dropped = e - 63
    if dropped <= 0:
        return BIAS + e, n << -dropped
    significand = n >> dropped
    rest = n & ((1 << dropped) - 1)
    half = 1 << (dropped - 1)
    if rest > half or (rest == half and significand & 1):
        significand += 1
        if significand == 1 << 64:
            significand >>= 1
            e += 1
    return BIAS + e, significand


def source():
    lines = [
        "// The powers of ten of the scaling (power_of_ten.cpp), each the extended",
        "// value nearest to the exact power (ties to even), written out as its bits.",
        "// Written by tools/power_of_ten_tables.py; a test checks that this file is",
        "// what the script writes, and another proves every entry with exact",
        "// integers of its own.",
        '#include "textio/power_of_ten.h"',
        "",
        "namespace gauss {",
    ]
    for name, count_name, count, step, comment in TABLES:
        lines.append("")
        if comment:
            lines.append(comment)
        lines.append(f"constinit const Extended {name}[{count_name}] = {{")
        for j in range(count):
            k = step * j
            exponent, significand = nearest_extended(10 ** k)
            lines.append(f"    makeExtended(false, 0x{exponent:04X}, 0x{significand:016X}ULL), // 10^{k}")
        lines.append("};")
    lines += ["", "} // namespace gauss", ""]
    return "\n".join(lines)


def main(argv):
    return write_or_check(source(), argv, __doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
