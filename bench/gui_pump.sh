#!/bin/sh
# The window program's pump, measured: one 200k-entry tree listed by the GUI
# (driven from outside, click to buttons back) and by tembrel-list.exe, both
# under Wine, and the time from a click on the stop button to the progress
# window being gone and to the create button being back (the run has ended).
# Goals: the GUI within 1.15x of the CLI, a stop within 100 ms.
#
#   sh bench/gui_pump.sh [BUILD_DIR]     (default build/win-x64)
set -e
cd "$(dirname "$0")/.."
build="${1:-build/win-x64}"
. bench/wine_bench.sh
. scripts/virtual-display.sh
bench_build gui_bench tembrel tembrel-list
work="$PWD/$build/bench-gui"
tree="$PWD/$build/bench-tree"
mkdir -p "$work"
bench_tree "$tree"
echo "tree: $(find "$tree" -mindepth 1 | wc -l) entries"
sh scripts/wine-run.sh "$build/tests/gui/gui_bench.exe" "$(winpath "$tree")\\" "$(winpath "$work")"
