#!/bin/sh
# The WebAssembly program under its runner with a standard stream closed
# must see it closed, as a native program does, and not as /dev/null; and
# an open one open, with or without /proc:
#   wasi_closed_streams.sh RUNNER PROGRAM.wasm
runner=$1 program=$2
input=$(mktemp) err=$(mktemp) expected=$(mktemp) out=$(mktemp) status=$(mktemp)
trap 'rm -f "$input" "$err" "$expected" "$out" "$status"' EXIT
printf '1\n2\n4\n0\n' >"$input"
# What the order-1 run 2 * x = 4 writes.
printf '%s\r\n' 'Entre com a ordem da matriz A: ' 'Entre com A11: ' 'Entre com B1: ' \
  ' 2.00000000000000E+0000 ' '' ' 4.00000000000000E+0000' '' '' ' 2.00000000000000E+0000 ' '' \
  ' 4.00000000000000E+0000' '' 'X:' ' 2.00000000000000E+0000' >"$expected"
failed=0

# check NAME WANTED-STATUS MESSAGE STATUS: the run just made ended with
# STATUS and left in $err the report with MESSAGE (empty: no report at all).
check() {
  name=$1 want=$2 message=$3 got=$4
  if [ -n "$message" ]; then
    report=$(printf 'Exception EInOutError in module gauss.wasm at 00000000.\r\n%s.\r\n\r\n' "$message" | od -An -c)
  else
    report=
  fi
  if [ "$got" != "$want" ] || [ "$(od -An -c <"$err")" != "$report" ]; then
    echo "$name: status $got (want $want), standard error:" >&2
    cat "$err" >&2
    failed=1
  fi
}

# The runs, each with what starts it in front: nothing, or a mount namespace
# of its own without /proc, as in a chroot or a container (the runner must
# not need /proc to tell which descriptors are open).
runs() {
  where=$1
  shift
  "$@" "$runner" "$program" <"$input" >&- 2>"$err"
  check "$where: standard output closed" 1 "I/O error 105" $?
  "$@" "$runner" "$program" <&- >/dev/null 2>"$err"
  check "$where: standard input closed" 1 "I/O error 104" $?
  # Standard output on /dev/null is open: the run ends normally.
  "$@" "$runner" "$program" <"$input" >/dev/null 2>"$err"
  check "$where: standard output on /dev/null" 0 "" $?
  { "$@" "$runner" "$program" <"$input" 2>"$err"; echo $? >"$status"; } | cat >"$out"
  check "$where: standard output on a pipe" 0 "" "$(cat "$status")"
  if ! cmp -s "$out" "$expected"; then
    echo "$where: standard output on a pipe is not the run's" >&2
    failed=1
  fi
}

without_proc() {
  unshare -m sh -c 'umount -l /proc && exec "$@"' without-proc "$@"
}

runs "with /proc"
if unshare -m sh -c 'umount -l /proc' 2>/dev/null; then
  runs "without /proc" without_proc
else
  echo "no mount namespace of its own here: the runs without /proc are left out"
fi
exit $failed
