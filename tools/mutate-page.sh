#!/bin/sh
# The page's tests, as tools/mutate.py's command for the mutants of web/src:
# in the copy, the native and wasm programs built once and kept, the npm
# packages installed once from the lockfile, then for each mutant the page
# built and its Node and browser tests run. The browser tests run a second
# time when the first fails, so that a mutant counts as caught only when
# they fail twice (Chromium on a loaded machine now and then loses a page
# of its own).
set -e
test -x build/release/gauss || {
    cmake --preset release >/dev/null
    cmake --build --preset release --target gauss
}
test -f build/wasm/gauss.wasm || {
    cmake --preset wasm >/dev/null
    cmake --build --preset wasm --target gauss
}
cd web
test -d node_modules || npm ci --no-audit --no-fund --prefer-offline
npm run build
npm run test:unit
npm run test:browser || npm run test:browser
