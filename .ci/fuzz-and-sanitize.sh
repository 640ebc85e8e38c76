#!/usr/bin/env bash
# CI, after the main suite: the whole test suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each libFuzzer target for a fixed time
# from its committed corpus. Any test failure, sanitizer report, crash, hang
# or reference mismatch fails the script; a fuzzer's finding is kept under
# build/fuzz/findings/<target>/ for turning into a regression test.
#
# GAUSS_FUZZ_SECONDS sets the time per target (60 by default); the targets
# run side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
exec </dev/null

bash .ci/install.sh

step() { printf '\n=== %s\n' "$*"; }
seconds="${GAUSS_FUZZ_SECONDS:-60}"

status=0
step "asan: the whole test suite under the sanitizers"
cmake --workflow --preset asan || status=1

step "fuzz: building the targets"
if cmake --preset fuzz && cmake --build --preset fuzz; then
  # The targets as fuzz/CMakeLists.txt lists them.
  mapfile -t targets <build/fuzz/fuzz/targets.txt
  findings=build/fuzz/findings
  rm -rf "$findings" build/fuzz/work
  pids=()
  for t in "${targets[@]}"; do
    # New inputs go to a scratch corpus; the committed one is only read.
    mkdir -p "$findings/$t" "build/fuzz/work/$t"
    step "fuzz: $t for ${seconds}s"
    build/fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/$t/" \
      "build/fuzz/work/$t" "fuzz/corpus/$t" >"build/fuzz/work/$t.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if wait "${pids[$i]}"; then
      runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build/fuzz/work/$t.log")
      printf 'fuzz %-12s ok, %s executions\n' "$t" "${runs:-?}"
    else
      status=1
      printf 'fuzz %-12s FINDING (inputs in %s):\n' "$t" "$findings/$t"
      grep -E -A30 'ERROR|mismatch|finding|timeout' "build/fuzz/work/$t.log" | head -60 || true
    fi
  done
else
  status=1
fi
exit $status
