#!/usr/bin/env python3
"""Runs one fixed set of whole-run inputs against the program built for several
targets and fails unless every target gives the same bytes.

Each target is NAME=COMMAND, COMMAND being the program, with any emulator in
front of it separated by blanks ("windows=wine build/windows/gauss.exe"). The
first target is the reference. For every case the standard output, the exit
status and the standard error must be identical, except for the two places of
the fault report that differ by nature: the module name (which must be the
program's own file name) and the code offset (which must be 8 hexadecimal
digits).

The inputs are the whole-run case files (tests/cases/*.case, their input
only: the expected bytes there are other tests' business), then those of a
pseudo-random generator with a fixed seed, so every run and every machine
compares the same cases. --save DIR writes them out as files, for running one
by hand.
"""

import argparse
import concurrent.futures
import os
import random
import re
import subprocess
import sys

SEED = 20240611
TIMEOUT_SECONDS = 120
CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "cases")


# ----------------------------------------------------------------- case files

ESCAPES = {"n": b"\n", "r": b"\r", "t": b"\t", "\\": b"\\"}


def unescape(text):
    """A value of a case file as bytes: \\n \\r \\t \\\\ and \\xHH, the rest as is."""
    out, i = bytearray(), 0
    while i < len(text):
        if text[i] != "\\":
            out += text[i].encode("latin-1")
            i += 1
        elif text[i + 1:i + 2] == "x" and re.fullmatch(r"[0-9A-Fa-f]{2}", text[i + 2:i + 4]):
            out.append(int(text[i + 2:i + 4], 16))
            i += 4
        elif text[i + 1:i + 2] in ESCAPES:
            out += ESCAPES[text[i + 1]]
            i += 2
        else:
            raise ValueError(f"unknown escape {text[i:i + 2]!r}")
    return bytes(out)


def case_inputs(directory):
    """(name, input bytes) of every case file in directory, by name."""
    cases = []
    for file in sorted(os.listdir(directory)):
        if not file.endswith(".case"):
            continue
        with open(os.path.join(directory, file), encoding="latin-1") as f:
            for line in f.read().splitlines():
                if line == "input:" or line.startswith("input: "):
                    cases.append(("case-" + file[:-len(".case")], unescape(line[len("input: "):])))
                    break
            else:
                raise ValueError(f"{file}: no input")
    return cases


# ----------------------------------------------------------------- inputs

def integer_token(rng):
    value = rng.choice([rng.randint(-9, 9), rng.randint(-999, 999), rng.randint(-10**6, 10**6)])
    text = str(abs(value))
    if rng.random() < 0.1:
        text = "0" * rng.randint(1, 5) + text
    if value < 0:
        return "-" + text
    return ("+" if rng.random() < 0.15 else "") + text


def decimal_token(rng):
    whole = str(rng.randint(0, 999)) if rng.random() < 0.85 else ""
    frac = "".join(rng.choice("0123456789") for _ in range(rng.randint(0 if whole else 1, 8)))
    sign = rng.choice(["", "", "-", "+"])
    return sign + whole + "." + frac


def exponent_token(rng):
    mantissa = rng.choice([integer_token(rng), decimal_token(rng)])
    if mantissa in ("+.", "-.", "."):
        mantissa = "1.5"
    span = 300 if rng.random() < 0.1 else 30
    exponent = rng.randint(-span, span)
    sign = "-" if exponent < 0 else rng.choice(["", "+"])
    return mantissa + rng.choice("eE") + sign + str(abs(exponent))


def long_token(rng):
    # Up to 63 digits and a period: longer than 19 digits is rounded digit by
    # digit; the whole token stays within the 64 bytes a read takes.
    digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(20, 62)))
    cut = rng.randint(0, len(digits))
    token = digits[:cut] + "." + digits[cut:] if rng.random() < 0.7 else digits
    if rng.random() < 0.3:
        token = "-" + token
    return token[:64]


def zero_token(rng):
    return rng.choice(["0", "-0", "+0", "0.0", "-0.000", ".", "-.", "e5", "0e5119", "000"])


def real_token(rng):
    roll = rng.random()
    if roll < 0.35:
        return integer_token(rng)
    if roll < 0.6:
        return decimal_token(rng)
    if roll < 0.8:
        return exponent_token(rng)
    if roll < 0.93:
        return long_token(rng)
    return zero_token(rng)


BAD_TOKENS = ["0x1A", "$10", "x10", "1,5", "abc", "1e", "1e+", "--1", "+-1", "INF", "NAN",
              "1.2.3", "1e5.5", "+", "-", "e", "caf\xe9", "\xff", "3.0x", "1/2"]


class Case:
    def __init__(self, name):
        self.name = name
        self.lines = []
        self.tail = b""

    def line(self, text, rng):
        """One answer line, dressed as a user might type it."""
        if rng.random() < 0.05:
            self.lines.append(rng.choice(["", "   ", "\t"]))  # skipped while waiting
        lead = rng.choice(["", "", "", " ", "  ", "\t"])
        trail = rng.choice(["", "", "", "", " ", " rest of line", "\t7 8 9"])
        self.lines.append(lead + text + trail)

    def data(self, rng):
        ends = rng.choice(["\n", "\r\n"])
        body = ends.join(self.lines) + ends
        if rng.random() < 0.1:
            body = body[:-len(ends)]  # the last line without its line end
        return body.encode("latin-1") + self.tail


def system_case(rng, name, n, token, fault=None):
    """A system of order n whose entries come from token(rng); fault, if given,
    replaces one read (or the order) with its own text."""
    case = Case(name)
    reads = n * n + n + 1  # A, B and the closing pause
    where = rng.randrange(reads + 1) if fault is not None else -1  # reads: the order
    case.line(fault if where == reads else str(n), rng)
    for k in range(reads):
        case.line(fault if k == where else token(rng), rng)
    return case


def singular_case(rng, name):
    n = rng.randint(2, 8)
    rows = [[rng.randint(-9, 9) for _ in range(n)] for _ in range(n)]
    b = [rng.randint(-9, 9) for _ in range(n)]
    kind = rng.choice(["sum", "multiple", "zero-row", "zero-column", "all-zero"])
    i, j = rng.sample(range(n), 2)
    if kind == "sum":
        k = rng.choice([r for r in range(n) if r not in (i, j)] or [i])
        rows[k] = [x + y for x, y in zip(rows[i], rows[j])]
        b[k] = b[i] + b[j] + (0 if rng.random() < 0.5 else rng.randint(1, 5))
    elif kind == "multiple":
        m = rng.choice([2, 3, -1, 0.5])
        rows[j] = [m * x for x in rows[i]]
        b[j] = m * b[i] + (0 if rng.random() < 0.5 else 1)
    elif kind == "zero-row":
        rows[i] = [0] * n
        b[i] = 0 if rng.random() < 0.5 else rng.randint(1, 9)
    elif kind == "zero-column":
        for r in rows:
            r[j] = 0
    else:
        rows = [[0] * n for _ in range(n)]
        b = [0] * n if rng.random() < 0.5 else b
    case = Case(name)
    case.line(str(n), rng)
    for r in rows:
        for x in r:
            case.line(repr(x) if isinstance(x, float) else str(x), rng)
    for x in b:
        case.line(repr(x) if isinstance(x, float) else str(x), rng)
    case.line("0", rng)
    return case


def wide_range_token(rng):
    # Magnitudes near the ends of the double range: products and quotients in
    # elimination overflow or underflow.
    return rng.choice(["1", "-1", "2"]) + "e" + str(rng.choice([-300, -200, 200, 300, 308, -308]))


def generate_cases():
    rng = random.Random(SEED)
    cases = []
    for k in range(240):
        n = 1 + k % 12
        cases.append(system_case(rng, f"regular-{k:03d}-order{n}", n, real_token))
    for k in range(4):
        token = integer_token if k < 2 else real_token
        cases.append(system_case(rng, f"order50-{k}", 50, token))
    for k in range(30):
        cases.append(singular_case(rng, f"singular-{k:02d}"))
    for k, text in enumerate(["1E400", "-1E400", "1.1e4932", "1e4933", "1.2e4932",
                              "1e400000000000"] * 3):
        n = rng.randint(1, 6)
        cases.append(system_case(rng, f"overflow-{k:02d}", n, real_token, fault=text))
    for k, text in enumerate(["1e5120", "-1e5120", "0e5120", "1e4294967296", "1e-5120"] * 3):
        n = rng.randint(1, 5)
        cases.append(system_case(rng, f"infinity-{k:02d}", n, real_token, fault=text))
    for k in range(10):
        n = rng.randint(2, 6)
        cases.append(system_case(rng, f"wide-range-{k:02d}", n, wide_range_token))
    for k, text in enumerate(BAD_TOKENS * 2):
        n = rng.randint(1, 4)
        cases.append(system_case(rng, f"bad-token-{k:02d}", n, real_token, fault=text))

    # The order-2 system with one infinity meeting elimination.
    c = Case("infinity-order2")
    c.lines = ["2", "1E5120", "1", "2", "3", "4", "5", "0"]
    cases.append(c)
    # End of input early: the rest of the system reads as zeros.
    for k in range(6):
        n = rng.randint(1, 7)
        c = system_case(rng, f"truncated-{k}", n, real_token)
        c.lines = c.lines[:rng.randint(0, len(c.lines))]
        cases.append(c)
    # The end-of-input mark 26 in the middle of the data.
    for k in range(4):
        n = rng.randint(1, 4)
        c = system_case(rng, f"eof-mark-{k}", n, real_token)
        cut = rng.randint(1, len(c.lines))
        c.lines.insert(cut, "7\x1a" + "9")
        cases.append(c)
    # Orders outside 1 to 50 and orders in unusual forms.
    for k, text in enumerate(["0", "-1", "51", "$3", "0x2", "+2", "00003", "2.0", "", "-0"]):
        c = Case(f"order-form-{k}")
        c.lines = [text] + [real_token(rng) for _ in range(16)]
        cases.append(c)
    # Random printable bytes and control bytes.
    for k in range(6):
        c = Case(f"noise-{k}")
        c.tail = bytes(rng.randrange(256) for _ in range(rng.randint(1, 300)))
        cases.append(c)
    return [(c.name, c.data(random.Random(f"{SEED}-{c.name}"))) for c in cases]


# ----------------------------------------------------------------- running

REPORT_HEAD = re.compile(rb"\AException (\w+) in module (.*?) at ([0-9A-F]{8})\.\r\n")


def run_once(command, data):
    try:
        p = subprocess.run(command, input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=TIMEOUT_SECONDS)
        return p.stdout, p.stderr, p.returncode
    except subprocess.TimeoutExpired:
        return b"", b"", "hung"


# Every run of the program writes something: the order prompt, or the report
# when even that cannot be written. A failure status with both streams empty
# is the emulator failing to start the program (seen once under Wine with many
# processes starting at once), so such a run is tried again, and said so; a
# program that really ends that way fails every try and is reported.
START_TRIES = 3


def run(command, data):
    for attempt in range(1, START_TRIES + 1):
        out, err, status = run_once(command, data)
        if out or err or status in (0, "hung") or attempt == START_TRIES:
            return out, err, status, attempt - 1
        print(f"{command[-1]}: ended with status {status} and wrote nothing; started again",
              file=sys.stderr)


def normalise(stderr, program):
    """The report with its module name and offset replaced, or a complaint."""
    m = REPORT_HEAD.match(stderr)
    if m is None:
        return stderr, None
    module = m.group(2).decode("latin-1")
    expected = os.path.basename(program)
    problem = None if module == expected else f"module name {module!r}, expected {expected!r}"
    return b"Exception " + m.group(1) + b" in module * at *.\r\n" + stderr[m.end():], problem


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("targets", nargs="*", metavar="NAME=COMMAND")
    parser.add_argument("--save", metavar="DIR", help="write the inputs to DIR and stop")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    parser.add_argument("--cases", metavar="DIR", default=CASES,
                        help="the folder of whole-run case files (default: %(default)s)")
    args = parser.parse_args()

    cases = case_inputs(args.cases) + generate_cases()
    if args.save:
        os.makedirs(args.save, exist_ok=True)
        for name, data in cases:
            with open(os.path.join(args.save, name + ".in"), "wb") as f:
                f.write(data)
        print(f"{len(cases)} inputs written to {args.save}")
        return 0
    if len(args.targets) < 2:
        parser.error("give at least two targets to compare")
    targets = []
    for t in args.targets:
        name, sep, command = t.partition("=")
        if not sep or not command.split():
            parser.error(f"not NAME=COMMAND: {t!r}")
        targets.append((name, command.split()))
    for name, command in targets:
        if not os.path.exists(command[-1]):
            print(f"{name}: no program at {command[-1]}", file=sys.stderr)
            return 2

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {(case, name): pool.submit(run, command, data)
                   for case, data in cases for name, command in targets}
        results = {key: f.result() for key, f in futures.items()}
    restarts = sum(r[3] for r in results.values())
    results = {key: r[:3] for key, r in results.items()}

    mismatches = 0
    classes = {}
    reference = targets[0][0]
    for case, _ in cases:
        ref_out, ref_err, ref_status = results[(case, reference)]
        ref_norm, problem = normalise(ref_err, targets[0][1][-1])
        complaints = [f"{reference}: {problem}"] if problem else []
        for name, command in targets[1:]:
            out, err, status = results[(case, name)]
            norm, problem = normalise(err, command[-1])
            if problem:
                complaints.append(f"{name}: {problem}")
            if status != ref_status:
                complaints.append(f"{name}: exit status {status}, {reference} {ref_status}")
            if out != ref_out:
                at = next((i for i, (a, b) in enumerate(zip(out, ref_out)) if a != b),
                          min(len(out), len(ref_out)))
                complaints.append(f"{name}: standard output differs at byte {at} "
                                  f"({len(out)} bytes, {reference} {len(ref_out)}): "
                                  f"{out[max(0, at - 40):at + 40]!r} against "
                                  f"{ref_out[max(0, at - 40):at + 40]!r}")
            if norm != ref_norm:
                complaints.append(f"{name}: standard error {err!r}, {reference} {ref_err!r}")
        if ref_status == "hung":
            complaints.append(f"{reference}: hung")
        if complaints:
            mismatches += 1
            print(f"MISMATCH {case}:")
            for c in complaints:
                print(f"  {c}")
        m = REPORT_HEAD.match(ref_err)
        outcome = m.group(1).decode() if m else f"exit {ref_status}"
        classes[outcome] = classes.get(outcome, 0) + 1

    names = ", ".join(name for name, _ in targets)
    kinds = ", ".join(f"{k} {v}" for k, v in sorted(classes.items()))
    print(f"cross-target check over {names}: {len(cases)} cases ({kinds})")
    print(f"cross: {len(cases) - mismatches} passed, {mismatches} failed")
    if restarts:
        print(f"cross: {restarts} runs started again after writing nothing")
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
