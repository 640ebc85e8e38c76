#!/usr/bin/env python3
"""Runs the test suite against small deliberate faults ("mutants") in the
sources, one at a time, and tells which ones the suite catches.

    tools/mutate.py MUTANTS-FILE [--mutant FILE FIND INTO ...] [options]

A mutant replaces one piece of text on one line of one file. The mutants file
holds them in blocks:

    # a comment
    @ the pivot test sees -0 as non-zero
    file: src/solver/eliminate.cpp
    find: if ((doubleBits(p) << 1) == 0)
    into: if (doubleBits(p) == 0)
    nth: 1            (optional: which match, when the text occurs more than once)

    equivalent: why   (optional: the mutant cannot change what the program
                       does; its survival is expected and shown apart)

"find" and "into" are taken verbatim after "find: " and "into: "; a line
that begins with "| " continues the one before it on a new line (the text
after "| " verbatim), for a change that spans lines. A find text
that does not occur, or occurs more than once without nth, is reported as not
applied rather than guessed at.

The sources are never touched: the tree of a commit (default HEAD) is
exported into scratch copies under a directory of their own (default under
/tmp), each configured once with the release preset. For each mutant a copy
gets the changed file, builds and runs the tests (the build and test steps of
`cmake --workflow --preset test`, or --command), and gets the file back. With
--workers N (1 or 2), N copies work side by side, each with -j JOBS (at most
6) for builds and tests. A mutant is caught when the build or a test fails,
and survives when every test passes; with --first-failure the tests of a
mutant stop at the first that fails, which decides the same verdict sooner.
The table at the end groups the mutants by folder of src/ (and web/src).

tools/mutants.txt is the committed list, one block per mutant; run it over a
folder after every change to that folder's logic (--under src/solver), and
the page's modules with the page's tests as the command (see the list's
head). --check only applies every mutant of the list to the tree, which
tells a list that no longer fits the sources; --self-test runs a small
campaign of two mutants whose verdicts are known.
"""

import argparse
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

# The machine is shared: at most two copies, at most -j6 each.
MaxWorkers = 2
MaxJobs = 6


@dataclass
class Mutant:
    name: str
    file: str
    find: str
    into: str
    nth: int = 0  # 0: the text must occur exactly once
    equivalent: str = ""  # why it cannot change behaviour, when it cannot


@dataclass
class Outcome:
    mutant: Mutant
    status: str  # caught-build, caught-tests, survived, timeout, not-applied
    failed: list = field(default_factory=list)
    seconds: float = 0.0
    note: str = ""


def parse_mutants(path):
    mutants, current = [], None
    for number, raw in enumerate(Path(path).read_text().splitlines(), 1):
        line = raw.rstrip("\n")
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        if line.startswith("| ") or line == "|":
            if current is None or current.get("last") not in ("find", "into"):
                sys.exit(f"{path}:{number}: '| ' continues only a find: or into: line")
            current[current["last"]] += "\n" + line[2:]
            continue
        if line.startswith("@ "):
            current = {"name": line[2:].strip()}
            mutants.append(current)
            continue
        key, sep, value = line.partition(": ")
        if current is None or not sep or key not in ("file", "find", "into", "nth", "equivalent"):
            sys.exit(f"{path}:{number}: expected '@ name' or file:/find:/into:/nth: lines")
        current[key] = value
        current["last"] = key
    result = []
    for m in mutants:
        missing = [k for k in ("file", "find", "into") if k not in m]
        if missing:
            sys.exit(f"{path}: mutant '{m['name']}' lacks {', '.join(missing)}")
        result.append(Mutant(m["name"], m["file"], m["find"], m["into"], int(m.get("nth", 0)),
                             m.get("equivalent", "")))
    return result


def apply(text, mutant):
    """The text with the mutant's change, or None with the reason."""
    starts = [m.start() for m in re.finditer(re.escape(mutant.find), text)]
    if not starts:
        return None, "text not found"
    if mutant.nth == 0 and len(starts) > 1:
        return None, f"text found {len(starts)} times; give nth"
    if mutant.nth > len(starts):
        return None, f"text found only {len(starts)} times"
    at = starts[mutant.nth - 1 if mutant.nth else 0]
    changed = text[:at] + mutant.into + text[at + len(mutant.find):]
    return changed, ""


def run_bounded(command, cwd, log, timeout, env):
    """Runs a command in a process group of its own; its status, or None on
    a timeout (the whole group is then stopped)."""
    with open(log, "ab") as out:
        p = subprocess.Popen(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT,
                             stdin=subprocess.DEVNULL, start_new_session=True, env=env)
        try:
            return p.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()
            return None


def failed_tests(log):
    text = Path(log).read_text(errors="replace")
    tail = text.split("The following tests FAILED:")[-1] if "The following tests FAILED:" in text else ""
    return re.findall(r"^\s*\d+ - (\S+)", tail, re.M)


class Copy:
    def __init__(self, root, index, source, commit, jobs, command, first_failure=False):
        self.dir = root / f"copy{index}"
        self.jobs = jobs
        self.command = command
        self.first_failure = first_failure
        self.env = dict(os.environ, CMAKE_BUILD_PARALLEL_LEVEL=str(jobs))
        # A copy kept from an earlier campaign is reused only for the same
        # tree; for another one it is exported afresh.
        tree = subprocess.run(["git", "-C", str(source), "rev-parse", commit + "^{tree}"],
                              check=True, capture_output=True, text=True).stdout.strip()
        stamp = self.dir / ".mutate-tree"
        if not stamp.exists() or stamp.read_text() != tree:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir.mkdir(parents=True)
            archive = subprocess.run(["git", "-C", str(source), "archive", commit],
                                     check=True, capture_output=True).stdout
            subprocess.run(["tar", "-x", "-C", str(self.dir)], input=archive, check=True)
            stamp.write_text(tree)

    def steps(self):
        if self.command:
            return [["sh", "-c", self.command]]
        return [["cmake", "--preset", "release"],
                ["cmake", "--build", "--preset", "release", "-j", str(self.jobs)],
                # The runner's own tests look for the mutants' text, which a
                # mutant takes away: they would catch every one.
                ["ctest", "--preset", "release", "-j", str(self.jobs), "-E", "^MutationRunner[.]"]
                + (["--stop-on-failure"] if self.first_failure else [])]

    def test(self, log, timeout):
        """'ok', 'build', 'tests' or 'timeout' for the tree as it stands."""
        for index, step in enumerate(self.steps()):
            status = run_bounded(step, self.dir, log, timeout, self.env)
            if status is None:
                return "timeout"
            if status != 0:
                testing = self.command or index == 2
                return "tests" if testing else "build"
        return "ok"


def work(copy, jobs_queue, results, logs, timeout, lock):
    while True:
        try:
            mutant = jobs_queue.get_nowait()
        except queue.Empty:
            return
        target = copy.dir / mutant.file
        original = target.read_text() if target.exists() else None
        started = time.monotonic()
        if original is None:
            outcome = Outcome(mutant, "not-applied", note="no such file")
        else:
            changed, why = apply(original, mutant)
            if changed is None:
                outcome = Outcome(mutant, "not-applied", note=why)
            else:
                log = logs / (re.sub(r"[^A-Za-z0-9]+", "-", mutant.name).strip("-")[:80] + ".log")
                log.write_text(f"mutant: {mutant.name}\nfile: {mutant.file}\n"
                               f"find: {mutant.find}\ninto: {mutant.into}\n\n")
                try:
                    target.write_text(changed)
                    verdict = copy.test(log, timeout)
                finally:
                    target.write_text(original)
                status = {"ok": "equivalent" if mutant.equivalent else "survived",
                          "build": "caught-build", "tests": "caught-tests",
                          "timeout": "timeout"}[verdict]
                outcome = Outcome(mutant, status, failed_tests(log) if verdict == "tests" else [],
                                  note=str(log))
        outcome.seconds = time.monotonic() - started
        with lock:
            results.append(outcome)
            shown = ", ".join(outcome.failed[:3]) + (" ..." if len(outcome.failed) > 3 else "")
            print(f"[{len(results)}] {outcome.status:12} {mutant.file}: {mutant.name}"
                  f"{'  (' + shown + ')' if shown else ''}{'  ' + outcome.note if outcome.status == 'not-applied' else ''}",
                  flush=True)


def folder_of(path):
    parts = Path(path).parts
    if len(parts) > 2 and parts[0] == "src":
        return parts[1]
    return str(Path(path).parent)


def check(mutants, source):
    """Every mutant applied to the tree as it stands: 0 when all apply."""
    bad = 0
    for m in mutants:
        target = source / m.file
        changed, why = apply(target.read_text(), m) if target.exists() else (None, "no such file")
        if changed is None:
            bad += 1
            print(f"not applied: {m.file}: {m.name}: {why}")
    print(f"{len(mutants) - bad} of {len(mutants)} mutants apply")
    return 1 if bad else 0


def self_test(source):
    """A campaign of two mutants of one file with a command that sees only
    the first: one caught, one survived, the second marked equivalent."""
    file = "tools/layers.py"
    text = (source / file).read_text()
    lines = [l for l in text.splitlines() if len(l.strip()) > 12 and text.count(l) == 1][:2]
    marker = "MUTATED-BY-THE-SELF-TEST"
    mutants = [Mutant("seen", file, lines[0], lines[0] + " #" + marker),
               Mutant("unseen", file, lines[1], lines[1] + " #" + marker.lower(), 0, "the command looks for the other marker")]
    with tempfile.TemporaryDirectory(prefix="gauss-mutate-self-test-") as root:
        out = subprocess.run([sys.executable, __file__, "--scratch", root, "--command",
                              f"! grep -q {marker} {file}", "--self-test-mutants"],
                             input="\n".join(f"{m.name}\t{m.file}\t{m.find}\t{m.into}\t{m.equivalent}" for m in mutants),
                             capture_output=True, text=True, cwd=source)
    print(out.stdout + out.stderr)
    ok = out.returncode == 0 and re.search(r"caught-tests\s+tools/layers.py: seen", out.stdout) \
        and re.search(r"equivalent\s+tools/layers.py: unseen", out.stdout)
    print("self-test " + ("passed" if ok else "FAILED"))
    return 0 if ok else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mutants", nargs="?", help="the mutants file")
    parser.add_argument("--mutant", nargs=3, action="append", default=[], metavar=("FILE", "FIND", "INTO"),
                        help="one more mutant, given on the command line")
    parser.add_argument("--commit", default="HEAD", help="the tree to mutate (default HEAD)")
    parser.add_argument("--workers", type=int, default=1,
                        help=f"copies working side by side (1 to {MaxWorkers})")
    parser.add_argument("--jobs", type=int, default=MaxJobs,
                        help=f"-j for each copy's builds and tests (at most {MaxJobs})")
    parser.add_argument("--first-failure", action="store_true",
                        help="stop a mutant's tests at the first failing one")
    parser.add_argument("--scratch", help="directory for the copies; kept, and reused for the same tree")
    parser.add_argument("--timeout", type=int, default=600, help="seconds per step before a mutant counts as hung")
    parser.add_argument("--command", help="shell command run in the copy instead of the build and test steps")
    parser.add_argument("--only", help="run only the mutants whose name contains this text")
    parser.add_argument("--under", help="run only the mutants of files under this folder")
    parser.add_argument("--check", action="store_true", help="only apply every mutant to the tree")
    parser.add_argument("--self-test", action="store_true", help="a campaign of two known mutants")
    parser.add_argument("--self-test-mutants", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()

    # The tree this runner belongs to, wherever it is started from (the
    # folder above tools/: the check needs no git, as in a copy of the tree).
    source = Path(__file__).resolve().parent.parent
    if args.self_test:
        return self_test(source)
    mutants = parse_mutants(args.mutants) if args.mutants else []
    for file, find, into in args.mutant:
        mutants.append(Mutant(f"{file}: {find} -> {into}", file, find, into))
    if args.self_test_mutants:
        for line in sys.stdin.read().splitlines():
            name, file, find, into, equivalent = line.split("\t")
            mutants.append(Mutant(name, file, find, into, 0, equivalent))
    if args.only:
        mutants = [m for m in mutants if args.only in m.name]
    if args.under:
        under = args.under.rstrip("/") + "/"
        mutants = [m for m in mutants if m.file.startswith(under)]
    if args.check:
        return check(mutants, source)
    if not mutants:
        sys.exit("no mutants given")
    workers = max(1, min(args.workers, MaxWorkers, len(mutants)))
    jobs = max(1, min(args.jobs, MaxJobs))

    root = Path(args.scratch) if args.scratch else Path(tempfile.mkdtemp(prefix="gauss-mutate-"))
    root = root.resolve()
    if root == source or source in root.parents:
        sys.exit("the scratch directory must lie outside the tree under test")
    logs = root / "logs"
    logs.mkdir(parents=True, exist_ok=True)
    print(f"{len(mutants)} mutants of {args.commit}, {workers} copies under {root}, -j{jobs} each", flush=True)

    copies = [Copy(root, i, source, args.commit, jobs, args.command, args.first_failure)
              for i in range(workers)]
    # The unchanged tree must pass, or no mutant's outcome means anything;
    # the copies make their first, whole build side by side.
    verdicts = {}

    def baseline(copy):
        log = logs / f"baseline-{copy.dir.name}.log"
        log.write_text("")
        verdicts[copy.dir.name] = (copy.test(log, args.timeout), log)

    starters = [threading.Thread(target=baseline, args=(c,)) for c in copies]
    for t in starters:
        t.start()
    for t in starters:
        t.join()
    for verdict, log in verdicts.values():
        if verdict != "ok":
            sys.exit(f"the unchanged tree does not pass ({verdict}); see {log}")

    jobs_queue = queue.Queue()
    for m in mutants:
        jobs_queue.put(m)
    results, lock = [], threading.Lock()
    threads = [threading.Thread(target=work, args=(c, jobs_queue, results, logs, args.timeout, lock))
               for c in copies]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    order = {id(m): i for i, m in enumerate(mutants)}
    results.sort(key=lambda o: order[id(o.mutant)])
    print("\nfolder      mutants  caught  equivalent  survived  hung  not applied")
    folders = sorted({folder_of(o.mutant.file) for o in results})
    for f in folders + ["all"]:
        mine = [o for o in results if f == "all" or folder_of(o.mutant.file) == f]
        count = lambda *s: sum(o.status in s for o in mine)
        print(f"{f:10} {len(mine):8} {count('caught-build', 'caught-tests'):7}"
              f" {count('equivalent'):11} {count('survived'):9}"
              f" {count('timeout'):5} {count('not-applied'):12}")
    equivalents = [o for o in results if o.status == "equivalent"]
    if equivalents:
        print("\nequivalent (survived, as the list says they must):")
        for o in equivalents:
            print(f"  {o.mutant.file}: {o.mutant.name}: {o.mutant.equivalent}")
    survivors = [o for o in results if o.status in ("survived", "timeout", "not-applied")]
    if survivors:
        print("\nnot caught:")
        for o in survivors:
            print(f"  {o.status:12} {o.mutant.file}: {o.mutant.name}  {o.note}")
    if not args.scratch:
        for c in copies:
            shutil.rmtree(c.dir, ignore_errors=True)
        print(f"\nlogs kept in {logs}")
    return 1 if any(o.status in ("survived", "not-applied") for o in results) else 0


if __name__ == "__main__":
    sys.exit(main())
