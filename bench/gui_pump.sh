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
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target gui_bench tembrel tembrel-list >/dev/null

. scripts/virtual-display.sh
export TEMBREL_WINEPREFIX="${TEMBREL_WINEPREFIX:-$PWD/build/wineprefix}"
sh scripts/wine-prefix.sh

. bench/wine_tree.sh
work="$PWD/$build/bench-gui"
tree="$PWD/$build/bench-tree"
mkdir -p "$work"
bench_tree "$tree"
echo "tree: $(find "$tree" -mindepth 1 | wc -l) entries"
sh scripts/wine-run.sh "$build/tests/gui/gui_bench.exe" "$(winpath "$tree")\\" "$(winpath "$work")"
