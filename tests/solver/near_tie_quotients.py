#!/usr/bin/env python3
"""Finds the quotients of UpdatePath.AQuotientNextToAHalfWayPointOfTheGridIsRefused:
m / p, both in [1, 2), within 2^-53 G of a half-way point of the 64-bit grid
G of the quotient's binade, in exact rational arithmetic, sorted by what the
kernels' double steps (qd = RN(m / p), the exact remainder r = m - qd p,
y = RN(r RN(1 / p)), x = y / G) make of them without the margin: taken on
the wrong side of the tie, taken on the right side, or refused as an exact
half. Prints them as the test's table rows.

With 2u = m / p / G * 2 = M 2^(E+1) / P for the significands M and P, a
half-way point within 1 / (2P) of u means M 2^(E+1) = +-1 modulo P: each P
gives its M at once, and only u with its low 11 bits near 0 or 2047 puts the
tie where the steps' x is small enough to land on either side.
"""

import math
import random
from fractions import Fraction


def rounded(x, bits):
    """The positive rational x rounded to `bits` significant bits, ties to even."""
    e = x.numerator.bit_length() - x.denominator.bit_length()
    if Fraction(2) ** e > x:
        e -= 1
    scale = Fraction(2) ** (bits - 1 - e)
    v = x * scale
    n = v.numerator // v.denominator
    rest = v - n
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and n % 2):
        n += 1
    return Fraction(n) / scale


def cases(seed, window, wanted, count):
    rng = random.Random(seed)
    found = []
    while len(found) < count:
        P = rng.randrange(2**52, 2**53) | 1
        for E in (63, 64):
            for sign in (1, -1):
                M = (sign * pow(2 ** (E + 1), -1, P)) % P
                if M < 2**52:
                    M += P
                if not 2**52 <= M < 2**53 or (M >= P) != (E == 63):
                    continue
                u = Fraction(M * 2**E, P)
                low = (u.numerator // u.denominator) % 2048
                if not (low < window or low >= 2048 - window):
                    continue
                m, p = M / 2.0**52, P / 2.0**52
                q, qd, G = Fraction(M, P), m / p, Fraction(1, 2**E)
                r = Fraction(m) - Fraction(qd) * Fraction(p)  # exact, and a double
                y = float(r) * (1.0 / p)
                x = y * 2.0 ** (63 - (math.frexp(qd)[1] - 1))
                k = round(x)  # to even, as the kernels' shift rounds
                taken = abs(x - k) < 0.5
                wrong = k != (rounded(q, 64) - Fraction(qd)) / G
                if (taken, wrong) == wanted and len(found) < count:
                    found.append((m.hex(), p.hex(), float((q - Fraction(qd)) / G)))
    return found


def main():
    for m, p, t in (cases(7, 64, (True, True), 6) + cases(7, 1, (True, False), 4)
                    + cases(7, 1, (False, True), 2)):
        print(f"{{{m}, {p}}}, // (m / p - qd) / G = {t}")


if __name__ == "__main__":
    main()
