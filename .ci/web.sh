#!/usr/bin/env bash
# The page: the npm packages from the committed lockfile, the WebAssembly
# program (built by the wasm preset), the page folder built from both, and
# the browser tests on Debian's Chromium against the native program.
# Called from .ci/run after the native and wasm builds.
set -euo pipefail
cd "$(dirname "$0")/.."
exec </dev/null

need=()
dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q 'install ok installed' || need+=(chromium)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
if ((${#need[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${need[@]}"
fi

test -x build/release/gauss || cmake --workflow --preset test
cmake --preset wasm >/dev/null
cmake --build --preset wasm --target gauss
cd web
npm ci --no-audit --no-fund
npm run build
npm test
