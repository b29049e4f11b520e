#!/bin/sh
# Sets up, builds and runs every test: Linux native, Windows x64 under Wine on
# a virtual display, and Windows x86 under 32-bit Wine (natively, or under
# qemu's emulator where the kernel refuses 32-bit programs).
# The packages the tests make are left in build/packages.
set -e
cd "$(dirname "$0")/.."
sh scripts/setup.sh
jobs=$(nproc)

# TEMBREL_WERROR=ON (as CI sets it) makes every warning an error.
werror="-DTEMBREL_WERROR=${TEMBREL_WERROR:-OFF}"
cmake -S . -B build/linux -DCMAKE_BUILD_TYPE=Release "$werror" >/dev/null
cmake --build build/linux -j "$jobs"
# The checked builds of the threaded code: assertions kept, and
# ThreadSanitizer (with assertions too).
cmake -S . -B build/linux-assert -DCMAKE_BUILD_TYPE=Release -DTEMBREL_ASSERTIONS=ON "$werror" >/dev/null
cmake --build build/linux-assert -j "$jobs"
cmake -S . -B build/linux-tsan -DCMAKE_BUILD_TYPE=Release -DTEMBREL_SANITIZE=thread -DTEMBREL_ASSERTIONS=ON "$werror" >/dev/null
cmake --build build/linux-tsan -j "$jobs"
cmake -S . -B build/win-x64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x64.cmake -DCMAKE_BUILD_TYPE=Release "$werror" >/dev/null
cmake --build build/win-x64 -j "$jobs"
cmake -S . -B build/win-x86 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86.cmake -DCMAKE_BUILD_TYPE=Release "$werror" >/dev/null
cmake --build build/win-x86 -j "$jobs"

# A virtual display for the Windows programs' windows.
DISPLAY="${TEMBREL_DISPLAY:-:99}"
. scripts/virtual-display.sh
export TEMBREL_WINEPREFIX="${TEMBREL_WINEPREFIX:-$PWD/build/wineprefix}"
sh scripts/wine-prefix.sh
# The prefix's server was made to stay up for the tests; end it with them.
# Under set -e a failing command here would become the script's status, as
# `kill` with no display of our own to end would.
trap 'WINEPREFIX="$TEMBREL_WINEPREFIX" wineserver -k 2>/dev/null || true; [ -z "${tembrel_xvfb_pid:-}" ] || kill "$tembrel_xvfb_pid" 2>/dev/null || true' EXIT

status=0
(cd build/linux && ctest --output-on-failure -j "$jobs") || status=1
# The checked builds run the same tests, less the packages (made by the
# release build). Under ThreadSanitizer, which slows deep recursion many
# times, the command line's 5,000-level tree cannot be made within the time
# limit (the engine's own deep-tree test runs).
(cd build/linux-assert && ctest --output-on-failure -j "$jobs" -E '^Packages\.') || status=1
(cd build/linux-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j "$jobs" \
  -E '^Packages\.|^CliPosix\.TreeDeeperThanTheDescriptorLimitIsListedInFull$') || status=1
# Wine now and then fails to start a process at all; only a test that failed
# that way gets one more try.
sh scripts/ctest-wine.sh build/win-x64 "$jobs" || status=1
# The 32-bit Windows programs' own tests, under 32-bit Wine: native, or under
# qemu's emulator where the kernel refuses 32-bit programs. Where neither can
# be had, the script says plainly that they did not run, and why.
sh scripts/test-x86.sh "$jobs" || status=1
# The packages the tests made and checked, in one place.
mkdir -p build/packages
cp build/linux/packages/*.deb build/win-x64/packages/*.zip build/win-x86/packages/*.zip build/packages/ 2>/dev/null || true
exit $status
