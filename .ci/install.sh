#!/usr/bin/env bash
# CI: installs what a fresh Debian machine lacks for every CI step (apt-get,
# as root), in one place for .ci/run, .ci/web.sh and .ci/fuzz-and-sanitize.sh;
# does nothing when all of it is there.
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libbenchmark-dev googletest python3
          # the packages and the manual page
          mandoc man-db lintian dpkg-dev file unzip
          # the sanitizers and the fuzz targets
          clang libclang-rt-14-dev
          # the format check: the style file is written for clang-format 14
          clang-format-14
          # the double path's proof scripts (src/solver/proof)
          gappa
          # the page's browser tests
          chromium)
# The cross targets' compilers and what runs their programs: the packages
# column of cmake/targets.txt, each package once.
while read -r target _ _ _ _ _ _ _ _ row_packages; do
  [[ -n "$target" && "$target" != \#* && "$row_packages" != - ]] || continue
  IFS=, read -ra row_list <<<"$row_packages"
  for pkg in "${row_list[@]}"; do
    [[ " ${packages[*]} " == *" $pkg "* ]] || packages+=("$pkg")
  done
done <"$(dirname "$0")/../cmake/targets.txt"
# Node runs the WebAssembly build's tests and builds the page; Debian's,
# unless one is there.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
need=()
for pkg in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || need+=("$pkg")
done
# Another package manager may hold apt's locks for a while (an unattended
# upgrade, a second installer): the step waits for them, up to ten minutes,
# instead of failing. apt-get install waits for dpkg's lock itself; apt-get
# update takes the package lists' lock without waiting, so it is tried again
# while that lock is what stops it.
lock_wait=600
apt_update() {
  local deadline=$((SECONDS + lock_wait)) log
  until log="$(LC_ALL=C apt-get update 2>&1)"; do
    if ((SECONDS < deadline)) && grep -q '^E: Could not get lock' <<<"$log"; then
      sleep 2
      continue
    fi
    printf '%s\n' "$log" >&2
    return 1
  done
  printf '%s\n' "$log"
}
if ((${#need[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt_update
  apt-get -o DPkg::Lock::Timeout=$lock_wait install -y --no-install-recommends "${need[@]}"
fi
