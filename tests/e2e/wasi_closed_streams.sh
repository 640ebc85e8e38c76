#!/bin/sh
# The WebAssembly program under its runner with a standard stream closed
# must see it closed, as a native program does, and not as /dev/null:
#   wasi_closed_streams.sh RUNNER PROGRAM.wasm
runner=$1 program=$2
input=$(mktemp) err=$(mktemp)
trap 'rm -f "$input" "$err"' EXIT
printf '1\n2\n4\n0\n' >"$input"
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

"$runner" "$program" <"$input" >&- 2>"$err"
check "standard output closed" 1 "I/O error 105" $?
"$runner" "$program" <&- >/dev/null 2>"$err"
check "standard input closed" 1 "I/O error 104" $?
# Standard output on /dev/null is open: the run ends normally.
"$runner" "$program" <"$input" >/dev/null 2>"$err"
check "standard output on /dev/null" 0 "" $?
exit $failed
