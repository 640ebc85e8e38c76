#!/bin/sh
# Checks a manual page: mandoc's lint finds nothing above style level, and
# man renders it without a complaint and with its sections in place.
# Exit status 77 (skipped) when mandoc or man is not installed.
set -u
page=$1
for tool in mandoc man; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed: skipped"
    exit 77
  fi
done
status=0

# -W warning: report warnings, errors and worse; style notes pass.
if ! lint=$(mandoc -T lint -W warning "$page" 2>&1) || [ -n "$lint" ]; then
  echo "mandoc -T lint:"
  echo "$lint"
  status=1
fi

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>"$errors") || status=1
if [ -s "$errors" ]; then
  echo "man -l wrote to standard error:"
  cat "$errors"
  status=1
fi
for heading in NAME SYNOPSIS DESCRIPTION INPUT OUTPUT 'EXIT STATUS' EXAMPLES DIAGNOSTICS NOTES; do
  if ! printf '%s\n' "$text" | grep -qx "$heading"; then
    echo "man -l: no section $heading in the rendered page"
    status=1
  fi
done
exit $status
