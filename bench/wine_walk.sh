#!/bin/sh
# tembrel-list.exe against the least a Windows program can do to list a tree
# (bench/minimal_walk_win32.c: FindFirstFileExW with basic information and
# large fetches), both under Wine on the same 200k-entry tree, warm. Every
# run includes Wine's start of a process; so does the start-up line, the
# time to list an empty directory, shown for scale. Each figure is the best
# of several runs. Goal: tembrel-list.exe within 1.2x of the minimal walk.
# Also: the XML form with --jobs 1 (no read-ahead), for the read-ahead's
# figure, and whether both wrote the same bytes.
#
#   sh bench/wine_walk.sh [BUILD_DIR]     (default build/win-x64)
# TEMBREL_BENCH_RUNS: measured runs per program (default 5)
set -e
cd "$(dirname "$0")/.."
build="${1:-build/win-x64}"
runs="${TEMBREL_BENCH_RUNS:-5}"
. bench/wine_bench.sh
bench_build tembrel-list
x86_64-w64-mingw32-gcc -O2 -municode -o "$build/minimal_walk_win32.exe" bench/minimal_walk_win32.c

work="$PWD/$build/bench-walk"
tree="$PWD/$build/bench-tree"
mkdir -p "$work/empty"
bench_tree "$tree"

results="$work"

echo "tree: $(find "$tree" -mindepth 1 | wc -l) entries; wall seconds, best of $runs, Wine's process start included"
best "start-up (empty dir)" "$build/cli/tembrel-list.exe" "$(winpath "$work/empty")" "$(winpath "$work/empty.txt")"
best "tembrel-list.exe text" "$build/cli/tembrel-list.exe" --no-default-excludes "$(winpath "$tree")" "$(winpath "$work/out.txt")"
best "tembrel-list.exe xml" "$build/cli/tembrel-list.exe" --no-default-excludes --format xml "$(winpath "$tree")" "$(winpath "$work/out.xml")"
best "tembrel-list.exe xml -j1" "$build/cli/tembrel-list.exe" --no-default-excludes --jobs 1 --format xml "$(winpath "$tree")" "$(winpath "$work/out-j1.xml")"
best "minimal FindFirstFileExW" "$build/minimal_walk_win32.exe" "$(winpath "$tree")" "$(winpath "$work/minimal.txt")"
awk -v text="$(cat "$work/tembrel-list.exe text.ms")" -v xml="$(cat "$work/tembrel-list.exe xml.ms")" \
    -v walk="$(cat "$work/minimal FindFirstFileExW.ms")" -v alone="$(cat "$work/tembrel-list.exe xml -j1.ms")" 'BEGIN {
  printf "tembrel-list.exe / minimal walk: text %.2fx, xml %.2fx (goal 1.2x)\n", text / walk, xml / walk
  printf "tembrel-list.exe xml, read-ahead (default) / --jobs 1: %.2fx\n", xml / alone
}'
if cmp -s "$work/out.xml" "$work/out-j1.xml"; then
  echo "read-ahead and --jobs 1 wrote the same bytes"
else
  echo "MISSED: read-ahead and --jobs 1 wrote different listings"
fi
