#!/usr/bin/python3
"""Draws the solve's time against the order for each update path.

Reads gauss_bench's JSON output of the Solve/<order>/<path> benchmarks (the
medians where the run repeated them) and writes a plot of two panels: the
time of one solve against the order, one line per path, and each path's time
as a multiple of the x87 loops' at the same order. Debian's python3 with its
matplotlib (python3-matplotlib):

    build/release/gauss_bench --benchmark_filter='^Solve/' \\
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \\
        --benchmark_format=json > solve.json
    /usr/bin/python3 bench/plot_solve.py solve.json doc/solve.svg
"""

import json
import sys

import matplotlib

matplotlib.use("svg")
import matplotlib.pyplot as plt  # noqa: E402  (after the back end is chosen)

# The order the legend lists them in, fastest first where they are built.
PATHS = ["x87", "gauss", "avx512", "avx2", "sse2", "scalar", "exact"]
UNITS = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def read(path):
    """{path: {order: microseconds}} from the benchmark output."""
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    times = {}
    for b in report["benchmarks"]:
        if b.get("error_occurred"):
            continue
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        parts = b["run_name"].split("/") if "run_name" in b else b["name"].split("/")
        if len(parts) != 3 or parts[0] != "Solve":
            continue
        order, name = int(parts[1]), parts[2]
        times.setdefault(name, {})[order] = b["real_time"] * UNITS[b["time_unit"]]
    return times


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: plot_solve.py gauss_bench-output.json plot.svg")
    times = read(sys.argv[1])
    if "x87" not in times:
        sys.exit("no Solve/<order>/x87 in the benchmark output")
    plt.rcParams["svg.hashsalt"] = "gauss"  # the same file for the same figures
    fig, (left, right) = plt.subplots(1, 2, figsize=(11, 4.5))
    for name in [p for p in PATHS if p in times] + sorted(set(times) - set(PATHS)):
        orders = sorted(times[name])
        left.plot(orders, [times[name][n] for n in orders], marker="o", label=name)
        shared = [n for n in orders if n in times["x87"]]
        right.plot(shared, [times[name][n] / times["x87"][n] for n in shared], marker="o",
                   label=name)
    left.set_yscale("log")
    left.set_xlabel("order")
    left.set_ylabel("one solve (µs)")
    left.set_title("Elimination and back substitution")
    right.set_yscale("log")
    right.set_xlabel("order")
    right.set_ylabel("time / the x87 loops' time")
    right.set_title("Against the x87 loops")
    for axes in (left, right):
        axes.grid(True, which="both", alpha=0.3)
        axes.legend()
    fig.tight_layout()
    fig.savefig(sys.argv[2], metadata={"Date": None})


if __name__ == "__main__":
    main()
