#!/bin/sh
# Builds every package into build/packages: the Debian package for amd64 and
# the .tar.gz of the installed tree from the release build, the Debian
# package for arm64 from the aarch64 build, and the Windows .zip from the
# windows build. Each workflow configures and builds its preset first.
set -eu
cd "$(dirname "$0")/.."
rm -f build/packages/gauss[-_]*
cmake --workflow --preset package
cmake --workflow --preset package-aarch64
cmake --workflow --preset package-windows
ls -l build/packages/gauss[-_]*
