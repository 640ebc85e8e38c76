#!/usr/bin/env python3
"""Runs a whole-run test against the program built with one kernel pinned.

    with_kernel.py PINNED-PROGRAM COMMAND...

PINNED-PROGRAM is one of the gauss_kernel_* programs. COMMAND runs with
GAUSS_PROGRAM naming it (the end-to-end suite's programs take it from
there); "{program}" in a word of COMMAND is replaced by its path (for the
cross check). Ends with status 77 (skipped) when this processor does not run
the kernel: the pinned program says so at once (and fails with its own
status when the kernel fails its self-test). Skipped as well when the suite
is pointed at another build's program (GAUSS_PROGRAM or GAUSS_EMULATOR set,
as for a cross target): the pinned programs are this build's own.
"""

import os
import subprocess
import sys


def main():
    pinned, command = sys.argv[1], sys.argv[2:]
    if os.environ.get("GAUSS_PROGRAM") or os.environ.get("GAUSS_EMULATOR"):
        print("skipped: the suite runs against another build's program")
        return 77
    probe = subprocess.run([pinned], stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    if probe.returncode == 77:
        sys.stdout.write(probe.stderr.decode("latin-1"))
        return 77
    if probe.returncode == 2:
        sys.stdout.write(probe.stderr.decode("latin-1"))
        return 1
    env = dict(os.environ, GAUSS_PROGRAM=pinned)
    return subprocess.run([word.replace("{program}", pinned) for word in command],
                          env=env).returncode


if __name__ == "__main__":
    sys.exit(main())
