#!/bin/sh
# Installs what building and testing Tembrel needs on a Debian machine.
# Quick when everything is already there.
set -e
packages="cmake make g++ python3 googletest mingw-w64 wine wine64 xvfb x11-utils locales libxml2-utils tree time dpkg-dev file groff-base unzip chromium chromium-driver python3-selenium libssl-dev libxxhash-dev xxhash"
missing=""
for p in $packages; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq $missing >/dev/null
fi
# The Russian locale gives Wine the ANSI code page 1251, the listing's own.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU.utf8$'; then
  grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'ru_RU.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
# 32-bit Wine for the Windows x86 tests: native, or under qemu's emulator
# where the kernel refuses 32-bit programs.
# A set-up that fails here (a mirror without the backports suite) leaves the
# x86 tests to say that they did not run, and why; it fails nothing else.
sh scripts/setup-x86.sh || echo "32-bit Wine not set up: scripts/setup-x86.sh failed; the x86 tests will not run"
