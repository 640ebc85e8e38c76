#!/bin/sh
# Builds every package into build/packages: for each row of
# cmake/targets.txt that names a Debian architecture, the Debian package
# from that target's build (the native one's with the .tar.gz of the
# installed tree beside it), and the Windows .zip from the windows build.
# Each workflow configures and builds its preset first.
set -eu
cd "$(dirname "$0")/.."
rm -f build/packages/gauss[-_]*
grep -v '^#' cmake/targets.txt | while read -r target _ debian _; do
  [ -n "$target" ] || continue
  if [ "$target" = release ]; then
    cmake --workflow --preset package
  elif [ "$target" = windows ]; then
    cmake --workflow --preset package-windows
  elif [ "$debian" != - ]; then
    cmake --workflow --preset "package-$target"
  fi
done
ls -l build/packages/gauss[-_]*
