#!/usr/bin/env python3
"""Checks the double path's proof scripts (src/solver/proof/*.g) against the
code and with Gappa.

    python3 tools/proof_check.py --constants   the scripts' constants are the code's
    python3 tools/proof_check.py --prove       Gappa proves every script
    python3 tools/proof_check.py --weakened    every weakened variant fails

--constants reads the constants' one definition (src/solver/update_bound.h)
and every script: a script's definition `Name = value;` of a constant of the
header, and a line that ends in the comment `# Name`, must give the header's
value (a domain limit N as the pair 2^-N, 2^N, Clear as itself,
QuotientLowLimit as the largest whole number below it); update_bound.md must
name every script and only scripts that exist.

--prove runs Gappa on each script; Gappa says nothing when it proves every
goal, so any output (an unproved goal, a hint that is not an identity, a
renamed variable) fails the check.

--weakened writes each script again with one constant of the code made
weaker (the interval's factor smaller, the domain wider, a margin below the
error it has to cover, the floor lower), runs Gappa on it and expects it to
fail; it prints Gappa's output for each. A weakened variant that Gappa still
proves fails the check.

With --skip-without-gappa, --prove and --weakened exit with status 77 (a
skipped test) where Gappa is not installed.
"""
import argparse
import pathlib
import re
import shutil
import subprocess
import sys
from fractions import Fraction

ROOT = pathlib.Path(__file__).resolve().parent.parent
HEADER = ROOT / "src/solver/update_bound.h"
PROOF = ROOT / "src/solver/proof"
DOCUMENT = ROOT / "src/solver/update_bound.md"

NUMBER = r"[+-]?(?:0x[0-9a-fA-F]*\.?[0-9a-fA-F]*p[+-]?\d+|\d+(?:\.\d*)?(?:[eE][+-]?\d+)?)"
# A literal standing alone (not the digits of a name such as e1).
TOKEN = r"(?<![\w.])" + NUMBER
DOMAIN_LIMITS = ("QuotientLimit", "OperandLimit")

# The weakened variants: (constants with their weaker values, scripts that
# must then fail, what it shows).
WEAKENED = [
    ({"IntervalFactor": Fraction(1, 2**64)}, ["row_update.g", "chain.g"],
     "K = 2^-64, without the double steps' margin"),
    ({"QuotientLimit": 520, "OperandLimit": 520}, ["products.g"],
     "the domain widened to 2^±520"),
    ({"OperandLimit": 520}, ["products.g"], "b's domain alone widened to 2^±520"),
    ({"Clear": Fraction(1, 2) - Fraction(1, 2**46)}, ["pivot_column.g", "quotient.g"],
     "the clearance 2^-46, below the errors (2^-40, 2^-41) it has to cover"),
    ({"QuotientLowLimit": 2**11}, ["quotient.g"], "|k| < 2^11: k G may reach half an ulp of qd"),
    ({"ProductFloor": Fraction(1, 2**1020)}, ["row_update.g", "chain.g"],
     "the floor 2^-1020: the interval's slack no longer covers the underflow terms"),
]


def number(text):
    """The exact value of a C++ or Gappa literal."""
    text = text.strip()
    if re.fullmatch(r"[+-]?0x.*", text):
        sign = -1 if text.startswith("-") else 1
        body = text.lstrip("+-")[2:]
        mantissa, exponent = body.split("p")
        whole, _, fraction = mantissa.partition(".")
        digits = int((whole or "0") + fraction, 16)
        return sign * Fraction(digits, 16 ** len(fraction)) * Fraction(2) ** int(exponent)
    return Fraction(text)


def expression(text):
    """The exact value of a header constant's initialiser: literals joined by + and -."""
    unsigned = NUMBER[len("[+-]?"):]
    compact = re.sub(r"\s+", "", text)
    if not re.fullmatch(NUMBER + "(?:[+-]" + unsigned + ")*", compact):
        raise ValueError(f"cannot read {text!r}")
    return sum(number(t) for t in re.findall(r"[+-]?" + unsigned, compact))


def header_constants():
    constants = {}
    for name, value in re.findall(r"inline constexpr (?:double|int) (\w+) = ([^;]+);",
                                  HEADER.read_text()):
        constants[name] = expression(value)
    return constants


def gappa_literal(value):
    """A Gappa literal for an exact dyadic value."""
    if value.denominator & (value.denominator - 1):
        raise ValueError(f"{value} is not dyadic")
    if value == int(value):
        return str(int(value))
    return f"{value.numerator}b-{value.denominator.bit_length() - 1}"


def power(n):
    return Fraction(2) ** n


def marked_values(name, value):
    """What a line marked `# name` must say: the exact values in its order."""
    if name in DOMAIN_LIMITS:
        return [power(-int(value)), power(int(value))]
    if name == "QuotientLowLimit":
        return [value - 1]
    return [value]


def script_problems(path, constants):
    problems = []
    text = path.read_text()
    for line_number, line in enumerate(text.splitlines(), 1):
        code, _, comment = line.partition("#")
        definition = re.fullmatch(r"\s*(\w+)\s*=\s*(" + NUMBER + r")\s*;\s*", code)
        if definition and definition.group(1) in constants:
            name = definition.group(1)
            if number(definition.group(2)) != constants[name]:
                problems.append(f"{path.name}:{line_number}: {name} is {definition.group(2)}, "
                                f"the code's is {float(constants[name]).hex()}")
        marker = re.match(r"\s*(\w+)", comment)
        if comment and marker and marker.group(1) in constants and code.strip():
            name = marker.group(1)
            found = [number(v) for v in re.findall(TOKEN, code)]
            want = marked_values(name, constants[name])
            if any(w not in found for w in want):
                problems.append(f"{path.name}:{line_number}: the line marked {name} says "
                                f"{[float(f).hex() for f in found]}, the code's value gives "
                                f"{[float(w).hex() for w in want]}")
    return problems


def check_constants():
    constants = header_constants()
    problems = []
    scripts = sorted(PROOF.glob("*.g"))
    for name in constants:
        if not any(re.search(r"\b" + name + r"\b", s.read_text()) for s in scripts):
            problems.append(f"no script states {name}")
    for script in scripts:
        problems += script_problems(script, constants)
    named = set(re.findall(r"proof/(\w+\.g)", DOCUMENT.read_text()))
    present = {s.name for s in scripts}
    problems += [f"update_bound.md names proof/{n}, which does not exist" for n in sorted(named - present)]
    problems += [f"update_bound.md does not name proof/{n}" for n in sorted(present - named)]
    for problem in problems:
        print(problem)
    if not problems:
        print(f"{len(constants)} constants of update_bound.h agree with {len(scripts)} scripts")
    return not problems


def run_gappa(text):
    result = subprocess.run(["gappa"], input=text, capture_output=True, text=True, timeout=300)
    return result.returncode, (result.stdout + result.stderr).strip()


def prove():
    ok = True
    for script in sorted(PROOF.glob("*.g")):
        status, output = run_gappa(script.read_text())
        proved = status == 0 and not output
        print(f"{'proved' if proved else 'NOT PROVED'}: {script.name}")
        if output:
            print(output)
        ok &= proved
    return ok


def weaken(text, name, old, new):
    """The script with the constant name's value old replaced by new."""
    lines = []
    for line in text.splitlines():
        code, hash_, comment = line.partition("#")
        definition = re.fullmatch(r"(\s*" + name + r"\s*=\s*)(" + NUMBER + r")(\s*;\s*)", code)
        if definition:
            code = definition.group(1) + gappa_literal(new) + definition.group(3)
        elif re.match(r"\s*" + name + r"\b", comment) and code.strip():
            olds, news = marked_values(name, old), marked_values(name, new)
            pieces = re.split("(" + TOKEN + ")", code)
            for i in range(1, len(pieces), 2):
                value = number(pieces[i])
                if value in olds:
                    pieces[i] = gappa_literal(news[olds.index(value)])
            code = "".join(pieces)
        lines.append(code + hash_ + comment)
    return "\n".join(lines) + "\n"


def weakened():
    constants = header_constants()
    ok = True
    for values, scripts, what in WEAKENED:
        for script in scripts:
            original = (PROOF / script).read_text()
            text = original
            for name, value in values.items():
                weaker = weaken(text, name, constants[name], value)
                if weaker == text:
                    print(f"{script}: {name} appears nowhere to weaken")
                    ok = False
                text = weaker
            status, output = run_gappa(text)
            failed = status != 0 and "not satisfied" in output
            print(f"\n=== {script}, {what}: {'fails as it must' if failed else 'STILL PROVED'}")
            print("\n".join(output.splitlines()[-12:]))
            ok &= failed
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--constants", action="store_true")
    parser.add_argument("--prove", action="store_true")
    parser.add_argument("--weakened", action="store_true")
    parser.add_argument("--skip-without-gappa", action="store_true")
    args = parser.parse_args()
    ok = True
    if args.constants:
        ok &= check_constants()
    if args.prove or args.weakened:
        if shutil.which("gappa") is None:
            print("gappa is not installed: the proof scripts were not run")
            return 77 if args.skip_without_gappa else 1
        if args.prove:
            ok &= prove()
        if args.weakened:
            ok &= weakened()
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
