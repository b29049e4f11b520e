#!/bin/sh
# Sets up, builds and starts Tembrel.
#   sh scripts/run.sh               the Windows program, under wine64 on this display
#   sh scripts/run.sh ARGS...       the command-line lister (Linux build), e.g.
#                                   sh scripts/run.sh --format xml ~/src listing.xml
set -e
top="$(cd "$(dirname "$0")/.." && pwd)"
sh "$top/scripts/setup.sh"
jobs=$(nproc)

if [ $# -gt 0 ]; then
  cmake -S "$top" -B "$top/build/linux" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$top/build/linux" -j "$jobs" --target tembrel-list >/dev/null
  exec "$top/build/linux/cli/tembrel-list" "$@"
fi

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  echo "No display: Tembrel is a windowed program and needs one (set DISPLAY, or start Xvfb)." >&2
  echo "Without one, list from the command line: sh scripts/run.sh [--format xml|text|json|html] DIRECTORY OUTPUT" >&2
  exit 1
fi
cmake -S "$top" -B "$top/build/win-x64" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-x64.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build/win-x64" -j "$jobs" --target tembrel >/dev/null
export TEMBREL_WINEPREFIX="${TEMBREL_WINEPREFIX:-$top/build/wineprefix}"
sh "$top/scripts/wine-prefix.sh"
# The Russian locale makes the ANSI code page 1251, the listing's own.
exec "$top/scripts/wine-run.sh" "$top/build/win-x64/ui/tembrel.exe"
