#!/bin/sh
# Runs a Windows program under wine64, which hands a 32-bit one on to 32-bit
# Wine: CTest's emulator for both Windows builds. The prefix is private to the
# project and made ready by scripts/wine-prefix.sh; the Russian locale gives
# the ANSI code page 1251.
export WINEDEBUG=-all
export WINEPREFIX="${TEMBREL_WINEPREFIX:-${HOME}/.tembrel-wine}"
export LANG="${TEMBREL_WINE_LANG:-ru_RU.UTF-8}"
export LC_ALL="$LANG"
export DISPLAY="${DISPLAY:-:99}"
. "$(dirname "$0")/x86-emulation.sh"
if command -v wine64 >/dev/null 2>&1; then
  exec wine64 "$@"
fi
exec /usr/lib/wine/wine64 "$@"
