#!/usr/bin/env python3
"""Times a whole order-50 run as a user feels it: input from a file, standard
output to a file, the program beside the floor program (same console traffic,
nothing computed), run alternately. Prints the medians and their ratio.

    python3 bench/whole_run.py [build/release] [runs]
"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 300
gauss = os.path.join(build, "gauss")
floor = os.path.join(build, "gauss_floor")

work = tempfile.mkdtemp(prefix="gauss-whole-run-")
rng = random.Random(50)
tokens = ["50"] + ["%.6f" % rng.uniform(-100, 100) for _ in range(50 * 50 + 50)] + ["0"]
input_path = os.path.join(work, "input.txt")
with open(input_path, "w") as f:
    f.write("\n".join(tokens) + "\n")
transcript = os.path.join(work, "transcript.txt")
with open(input_path, "rb") as fin, open(transcript, "wb") as fout:
    subprocess.run([gauss], stdin=fin, stdout=fout, check=True)
output_path = os.path.join(work, "output.txt")


def once(command):
    with open(input_path, "rb") as fin, open(output_path, "wb") as fout:
        start = time.perf_counter_ns()
        subprocess.run(command, stdin=fin, stdout=fout, check=True)
        return time.perf_counter_ns() - start


program, baseline = [], []
for _ in range(runs):
    program.append(once([gauss]))
    baseline.append(once([floor, transcript]))
with open(output_path, "rb") as a, open(transcript, "rb") as b:
    assert a.read() == b.read(), "the floor program must write the same bytes"

p, f = statistics.median(program), statistics.median(baseline)
print("transcript bytes: %d" % os.path.getsize(transcript))
print("gauss median: %.3f ms" % (p / 1e6))
print("floor median: %.3f ms" % (f / 1e6))
print("ratio: %.2f" % (p / f))
