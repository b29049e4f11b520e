#!/bin/sh
# Runs the Windows x86 build's tests (build/win-x86, as scripts/test.sh builds
# it) under 32-bit Wine: natively where the kernel runs 32-bit programs, and
# under qemu's user-mode emulator where scripts/setup-x86.sh set that up.
# Where 32-bit programs cannot run at all, says so and why, and succeeds.
#   sh scripts/test-x86.sh [JOBS]
# The tests get a Wine prefix of their own (TEMBREL_X86_WINEPREFIX, default
# build/wineprefix-x86): one made before 32-bit Wine was installed cannot run
# 32-bit programs.
set -u
cd "$(dirname "$0")/.." || exit 2
jobs=${1:-$(nproc)}
if ! how=$(sh scripts/can-run-32bit.sh); then
  echo "Windows x86 tests: not run: $how"
  exit 0
fi
# The 32-bit loader, from wine32.
if [ ! -f /usr/lib/wine/wine ]; then
  echo "Windows x86 tests: not run: 32-bit Wine is not installed (scripts/setup-x86.sh installs it)"
  exit 0
fi
case $how in
  natively) emulated="" ;;
  *) emulated=yes ;;
esac

DISPLAY="${DISPLAY:-${TEMBREL_DISPLAY:-:99}}"
. scripts/virtual-display.sh
. scripts/x86-emulation.sh
export TEMBREL_WINEPREFIX="${TEMBREL_X86_WINEPREFIX:-$PWD/build/wineprefix-x86}"
sh scripts/wine-prefix.sh || exit 1
# The prefix's server was made to stay up for the tests; end it with them.
trap 'WINEPREFIX="$TEMBREL_WINEPREFIX" wineserver -k 2>/dev/null || true; [ -z "${tembrel_xvfb_pid:-}" ] || kill "$tembrel_xvfb_pid" 2>/dev/null || true' EXIT

echo "Windows x86 tests: 32-bit Wine, run $how"
start=$(date +%s)
if [ -n "$emulated" ]; then
  # Under emulation only: a failure of a test named here is reported and
  # left out of the run's result (scripts/x86-emulation.sh says why).
  TEMBREL_CTEST_NOT_COUNTED="$tembrel_emulation_not_counted" sh scripts/ctest-wine.sh build/win-x86 "$jobs"
else
  sh scripts/ctest-wine.sh build/win-x86 "$jobs"
fi
status=$?
echo "Windows x86 tests: $(( $(date +%s) - start )) s, run $how"
exit $status
