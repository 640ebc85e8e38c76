#!/usr/bin/env bash
# CI: build the packages and use them as a user would.
# - the install rules: what `cmake --install` puts under DESTDIR and a prefix;
# - lintian on every Debian package: no error and no warning;
# - the amd64 package installed with dpkg: gauss from PATH gives the same
#   bytes and status as the build tree's program, man finds the page, and
#   removing and purging the package leaves nothing of it behind;
# - the Windows zip unpacked into a fresh folder and gauss.exe run from there
#   under Wine; its two texts have CR LF line ends;
# - every other Debian package (one per row of cmake/targets.txt that names a
#   Debian architecture) unpacked with dpkg-deb -x, and its program run under
#   the emulator its build runs tests with (qemu-user; none for i686 where
#   the kernel runs it), against the build tree's native program.
# Expects the builds of cmake/targets.txt to exist (.ci/run makes them
# first; the package workflows rebuild what is out of date) and a Wine
# prefix in WINEPREFIX (one of its own is made otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
exec </dev/null

step() { printf '\n=== %s\n' "$*"; }
status=0
fail() {
  echo "FAILED: $*"
  status=1
}

work="$(mktemp -d "${TMPDIR:-/tmp}/gauss-packages.XXXXXX")"
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

input=packaging/check-input.txt
# A run that ends in the report: the installed program must report as the
# build tree's does (same name, same place in the image).
printf '2,5\n' >"$work/bad-input.txt"
bad_input="$work/bad-input.txt"

# The build tree's program on both inputs: what every package must match.
reference() {
  local name=$1 in=$2 rc=0
  build/release/gauss <"$in" >"$work/$name.out" 2>"$work/$name.err" || rc=$?
  echo "$rc" >"$work/$name.status"
}
reference expected "$input"
reference expected-bad "$bad_input"

# same_run LABEL EXPECTED-PREFIX INPUT COMMAND...: COMMAND's standard output
# and exit status on INPUT equal the reference run's; with COMPARE_ERR=1 its
# standard error too.
same_run() {
  local label=$1 expected=$2 in=$3 rc=0
  shift 3
  "$@" <"$in" >"$work/got.out" 2>"$work/got.err" || rc=$?
  if ! cmp -s "$work/$expected.out" "$work/got.out"; then
    fail "$label: standard output differs from build/release/gauss"
    cmp "$work/$expected.out" "$work/got.out" || true
  fi
  if [[ "$rc" != "$(cat "$work/$expected.status")" ]]; then
    fail "$label: exit status $rc, expected $(cat "$work/$expected.status")"
  fi
  if [[ "${COMPARE_ERR:-0}" == 1 ]] && ! cmp -s "$work/$expected.err" "$work/got.err"; then
    fail "$label: standard error differs from build/release/gauss"
    cat -A "$work/got.err"
  fi
  # Another machine's program puts its code elsewhere: the report's code
  # offset (eight hexadecimal digits) is all that may differ.
  if [[ "${COMPARE_ERR:-0}" == offset ]]; then
    local mask='s/ at [0-9A-F]\{8\}\./ at ........./'
    if ! cmp -s <(sed "$mask" "$work/$expected.err") <(sed "$mask" "$work/got.err"); then
      fail "$label: standard error differs from build/release/gauss beyond the code offset"
      cat -A "$work/got.err"
    fi
  fi
  echo "$label: $(wc -c <"$work/got.out") bytes, exit status $rc"
}

# The version is project()'s, as the release build recorded it; the manual
# page's footer, the packages and their file names carry it.
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)"
[[ -n "$version" ]] || { echo "FAILED: no project version in build/release/CMakeCache.txt"; exit 1; }
echo "version $version"

step "install rules: DESTDIR and --prefix"
DESTDIR="$work/destdir" cmake --install build/release --prefix /opt/gauss >/dev/null
(cd "$work/destdir" && find . -type f | sort) >"$work/installed.txt"
printf '%s\n' ./opt/gauss/bin/gauss ./opt/gauss/share/doc/gauss/LICENSE \
  ./opt/gauss/share/doc/gauss/README.md ./opt/gauss/share/man/man1/gauss.1 >"$work/wanted.txt"
if ! diff -u "$work/wanted.txt" "$work/installed.txt"; then
  fail "cmake --install installs other files than the program, its page and its texts"
fi
grep -qFx ".Os gauss $version" "$work/destdir/opt/gauss/share/man/man1/gauss.1" ||
  fail "the installed manual page's footer does not carry version $version"

step "building the packages"
sh packaging/build-packages.sh
# The foreign Debian packages: target and Debian architecture, from the table.
foreign=()
while read -r target _ debian _; do
  [[ -n "$target" && "$target" != \#* && "$target" != release && "$debian" != - ]] || continue
  foreign+=("$target=$debian")
done <cmake/targets.txt
deb_amd64=build/packages/gauss_${version}_amd64.deb
debs=("$deb_amd64")
for pair in "${foreign[@]}"; do
  debs+=("build/packages/gauss_${version}_${pair#*=}.deb")
done
tarball=build/packages/gauss-${version}-linux-x86_64.tar.gz
winzip=build/packages/gauss-${version}-windows-x64.zip
for package in "${debs[@]}" "$tarball" "$winzip"; do
  [[ -f "$package" ]] || fail "no package $package"
done

step "lintian"
for deb in "${debs[@]}"; do
  echo "lintian $deb:"
  lintian --display-info --pedantic --tag-display-limit 0 "$deb" 2>&1 |
    grep -v '^running with root privileges' || true
  # lintian's exit status is 1 when it finds an error (its --fail-on
  # default); a warning is refused as well.
  tags="$(lintian --tag-display-limit 0 "$deb" 2>&1)" || fail "lintian finds an error in $deb"
  if grep -q '^[EW]: ' <<<"$tags"; then fail "lintian warns about $deb"; fi
done

step "Debian package contents"
for deb in "${debs[@]}"; do
  [[ "$(dpkg-deb -f "$deb" Section)" == math ]] || fail "$deb: section is not math"
  [[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]] || fail "$deb: version is not $version"
  page="$work/page.gz"
  dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/man/man1/gauss.1.gz >"$page" ||
    fail "$deb has no compressed manual page"
  # gzip -n leaves the name flag (byte 4, bit 3) and the time stamp (bytes 5 to 8) clear.
  header=$(od -An -tx1 -j3 -N5 "$page" | tr -d ' \n')
  [[ "$header" == 0000000000 ]] || fail "$deb: the manual page is not compressed with gzip -n ($header)"
done
for deb in "${debs[@]:1}"; do
  [[ -z "$(dpkg-deb -f "$deb" Depends)" ]] || fail "$deb: a static program with dependencies"
done

step "the .tar.gz of the installed tree"
tar -tzf "$tarball" | grep -v '/$' | sort >"$work/tar.txt"
sed "s|^\./opt/gauss/|gauss-${version}-linux-x86_64/|" "$work/wanted.txt" >"$work/tar-wanted.txt"
diff -u "$work/tar-wanted.txt" "$work/tar.txt" || fail "the .tar.gz holds other files than the install"

step "amd64 package: dpkg -i, gauss from PATH, man, dpkg -r and --purge"
if [[ "$(id -u)" != 0 ]]; then
  fail "not root: the package cannot be installed here"
elif dpkg-query -W gauss >/dev/null 2>&1; then
  fail "a package named gauss is installed already; not touching it"
else
  dpkg -i "$deb_amd64" >/dev/null || fail "dpkg -i $deb_amd64"
  dpkg-deb --fsys-tarfile "$deb_amd64" | tar -tf - | sed 's|^\.||; /\/$/d' >"$work/deb-files.txt"
  found="$(command -v gauss || true)"
  [[ "$found" == /usr/bin/gauss ]] || fail "gauss on PATH is '$found', not /usr/bin/gauss"
  same_run "gauss from PATH" expected "$input" gauss
  COMPARE_ERR=1 same_run "gauss from PATH, a bad number" expected-bad "$bad_input" gauss
  echo "man -w gauss: $(man -w gauss 2>&1)"
  [[ "$(man -w gauss 2>/dev/null)" == /usr/share/man/man1/gauss.1.gz ]] || fail "man -w gauss"
  MANWIDTH=80 man gauss 2>/dev/null | grep -q '^DIAGNOSTICS' || fail "man gauss shows no page"
  dpkg -r gauss >/dev/null || fail "dpkg -r gauss"
  # With no configuration files, removing leaves nothing for --purge to do.
  dpkg --purge gauss >/dev/null 2>&1 || fail "dpkg --purge gauss"
  if dpkg-query -W gauss >/dev/null 2>&1; then fail "dpkg still knows gauss after --purge"; fi
  while read -r file; do
    [[ ! -e "$file" ]] || fail "$file is left after dpkg --purge"
  done <"$work/deb-files.txt"
  for dir in /usr/share/doc/gauss /usr/share/lintian/overrides/gauss; do
    [[ ! -e "$dir" ]] || fail "$dir is left after dpkg --purge"
  done
  hash -r
  if command -v gauss >/dev/null; then fail "gauss is still on PATH"; fi
  echo "installed, run and removed: $(wc -l <"$work/deb-files.txt") files, none left"
fi

step "Windows zip: unpacked into a fresh folder, gauss.exe under Wine"
if [[ -z "${WINEPREFIX:-}" ]]; then
  export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  timeout 300 wineboot -i >/dev/null 2>&1 || true
fi
mkdir "$work/zip"
unzip -q "$winzip" -d "$work/zip"
folder="$work/zip/gauss-${version}-windows-x64"
(cd "$work/zip" && find . -type f | sort) | tr '\n' ' '
echo
for file in gauss.exe README.txt LICENSE.txt; do
  [[ -f "$folder/$file" ]] || fail "the zip has no $file"
done
for text in README.txt LICENSE.txt; do
  # Every line feed must follow a carriage return.
  if LC_ALL=C grep -qv $'\r$' "$folder/$text" || [[ "$(tail -c1 "$folder/$text" | od -An -tx1)" != " 0a" ]]; then
    fail "$text does not end every line in CR LF"
  fi
done
same_run "gauss.exe from the zip" expected "$input" bash -c 'cd "$1" && wine ./gauss.exe' _ "$folder"

step "every other Debian package: dpkg-deb -x, its program run under its emulator"
for pair in "${foreign[@]}"; do
  target=${pair%=*} debian=${pair#*=}
  deb=build/packages/gauss_${version}_${debian}.deb
  [[ -f "$deb" ]] || continue
  dpkg-deb -x "$deb" "$work/$debian"
  # The same machine as the build tree's program: file's first two fields
  # ("ELF 32-bit MSB executable, 64-bit PowerPC ...").
  kind() { file -b "$1" | cut -d, -f1-2; }
  [[ "$(kind "$work/$debian/usr/bin/gauss")" == "$(kind "build/$target/gauss")" ]] ||
    fail "$deb holds $(kind "$work/$debian/usr/bin/gauss"), not $(kind "build/$target/gauss")"
  emulator="$(sed -n 's/^GAUSS_TARGET_EMULATOR:INTERNAL=//p' "build/$target/CMakeCache.txt" | tr ';' ' ')"
  # shellcheck disable=SC2086 # the emulator's words
  same_run "$debian package${emulator:+ under $emulator}" expected "$input" $emulator "$work/$debian/usr/bin/gauss"
  COMPARE_ERR=offset same_run "$debian package, a bad number" expected-bad "$bad_input" $emulator "$work/$debian/usr/bin/gauss"
done

step "package files"
ls -l "${debs[@]}" "$tarball" "$winzip"
exit $status
