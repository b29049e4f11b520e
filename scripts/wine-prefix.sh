#!/bin/sh
# Makes the project's private Wine prefix ready and starts Wine's background
# services, with their output sent to a file: services started by the first
# Wine program inherit its output, and a reader of that pipe (CTest) would
# otherwise wait for them forever.
set -e
export WINEDEBUG=-all
export WINEPREFIX="${TEMBREL_WINEPREFIX:-${HOME}/.tembrel-wine}"
export LANG=ru_RU.UTF-8
wine=wine64
command -v wine64 >/dev/null 2>&1 || wine=/usr/lib/wine/wine64
log="${WINEPREFIX}.log"
wineserver=wineserver
command -v wineserver >/dev/null 2>&1 || wineserver=/usr/lib/wine/wineserver64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  # No network here: keep wineboot from offering to download Mono and Gecko.
  WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot --init >"$log" 2>&1 </dev/null
  # Without a window manager Wine waits up to 2 s whenever a window hides,
  # unless its windows are unmanaged.
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >>"$log" 2>&1 </dev/null
  # A new prefix goes on setting itself up for a while after wineboot
  # returns; programs started meanwhile are slow or fail. Wait for all of it.
  "$wineserver" -w
fi
# --- Crash debugger off, for 64-bit and 32-bit programs (each registry view
# has its own AeDebug key). By default Wine starts winedbg on a crashed
# program, and under the tests that holds the crash for two minutes before
# it fails. "Auto" stays 1, so no dialog asks first; "false" names no
# program, so starting the debugger fails and the crash ends the process.
if [ "$(grep -c '^"Debugger"="false"$' "$WINEPREFIX/system.reg")" -lt 2 ]; then
  for view in 64 32; do
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d false /f /reg:$view >>"$log" 2>&1 </dev/null
  done
fi
# --- end of the crash debugger block.
# --- Wine's own fonts (Debian's fonts-wine) in the prefix's Fonts folder and
# in the registry's list of fonts, where every Wine program finds them:
# Marlett draws the caption buttons, which are the letters "0 1 r" of a
# text font without it.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
for font in /usr/share/wine/fonts/*.ttf; do
  if [ -f "$font" ] && [ ! -f "$fonts/${font##*/}" ]; then
    mkdir -p "$fonts"
    cp "$font" "$fonts/"
    name=${font##*/}
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts' /v "${name%.ttf} (TrueType)" \
      /t REG_SZ /d "$name" /f >>"$log" 2>&1 </dev/null
  fi
done
# --- end of the fonts block.
# A server that stays up until `wineserver -k`: by default it ends a few
# seconds after its last program, and a program starting just then finds it
# gone ("wine client error").
"$wineserver" -p >>"$log" 2>&1 </dev/null || true  # already up: keep it
# Start (or reuse) the services, detached from our output.
"$wine" wineboot >>"$log" 2>&1 </dev/null
