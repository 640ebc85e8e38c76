#!/usr/bin/env bash
# The page: the npm packages from the committed lockfile, the WebAssembly
# program (built by the wasm preset), the page folder built from both, the
# unit tests of the page's modules under Node, and the browser tests on
# Debian's Chromium against the native program.
# Called from .ci/run after the native and wasm builds.
set -euo pipefail
cd "$(dirname "$0")/.."
exec </dev/null

bash .ci/install.sh

test -x build/release/gauss || cmake --workflow --preset test
cmake --preset wasm >/dev/null
cmake --build --preset wasm --target gauss
cd web
npm ci --no-audit --no-fund
npm run build
npm run test:unit
npm run test:browser
