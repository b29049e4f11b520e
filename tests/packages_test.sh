#!/bin/sh
# The packages, checked as a user would meet them: the .deb of the Linux build
# installed into a scratch root and its program run, its manual page rendered
# without a warning and agreeing with --help on the options, and the ZIP of
# each Windows build holding the two programs and the read-me. Exits 77
# (skipped) when a Windows build is not there to be packaged.
#   sh tests/packages_test.sh SOURCE_DIR LINUX_BUILD_DIR
set -u
source_dir=$1
build=$2
status=0
fail() { echo "FAIL: $*"; status=1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The manual page: no warning, and the same options as --help.
warnings=$(groff -ww -man -z "$source_dir/cli/tembrel-list.1" 2>&1)
[ -z "$warnings" ] || fail "the manual page warns: $warnings"
options_of() { grep -oE -- '--[a-z][a-z-]*' | sort -u; }
help_options=$("$build/cli/tembrel-list" --help | options_of)
man_options=$(sed -n '/^\.SH OPTIONS/,/^\.SH EXIT STATUS/p' "$source_dir/cli/tembrel-list.1" |
  sed 's/\\-/-/g; s/\\f[BIR]//g' | grep -A1 '^\.TP' | options_of)
[ "$help_options" = "$man_options" ] || fail "--help and the manual page differ: --help: $help_options; manual: $man_options"

# The .deb, installed into a scratch root and run from there.
(cd "$build" && cpack -G DEB >/dev/null) || fail "cpack -G DEB"
deb=$(ls "$build"/packages/tembrel-list_*.deb 2>/dev/null | head -n 1)
if [ -z "$deb" ]; then
  fail "no .deb was made"
else
  dpkg -x "$deb" "$scratch/root" || fail "dpkg -x $deb"
  installed="$scratch/root/usr/bin/tembrel-list"
  version=$("$installed" --version) || fail "the installed program does not run"
  echo "$version" | grep -q '^tembrel-list [0-9]' || fail "unexpected --version: $version"
  [ -f "$scratch/root/usr/share/man/man1/tembrel-list.1.gz" ] || fail "the manual page is not installed"
  mkdir -p "$scratch/tree/sub" && : >"$scratch/tree/sub/file.txt"
  listing=$("$installed" --encoding utf-8 "$scratch/tree" -) || fail "the installed program cannot list"
  echo "$listing" | grep -q 'файл "file.txt"' || fail "the installed program's listing lacks the file: $listing"
fi

# The ZIP of each Windows build.
skipped=0
for arch in x64 x86; do
  windows_build="$build/../win-$arch"
  if [ ! -f "$windows_build/CMakeCache.txt" ]; then
    echo "no Windows $arch build beside $build: its ZIP is not checked"
    skipped=1
    continue
  fi
  (cd "$windows_build" && cpack -G ZIP >/dev/null) || { fail "cpack -G ZIP for $arch"; continue; }
  zip=$(ls "$windows_build"/packages/tembrel-*-windows-$arch.zip 2>/dev/null | head -n 1)
  [ -n "$zip" ] || { fail "no ZIP for $arch"; continue; }
  contents=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
  [ "$contents" = "README.txt tembrel-list.exe tembrel.exe " ] || fail "the $arch ZIP holds: $contents"
done

[ $status -eq 0 ] && [ $skipped -eq 1 ] && exit 77
[ $status -eq 0 ] && echo "packages are complete"
exit $status
