#!/bin/sh
# Installs 32-bit Wine for the Windows x86 tests (called by scripts/setup.sh).
# Where the kernel runs 32-bit programs that is Debian's wine32, as usual.
# Where it refuses them, as on our developers' and CI's machines, 32-bit
# programs run under qemu's user-mode emulator through binfmt_misc: qemu-user
# from the backports suite (Debian 12's own qemu 7.2 crashes and hangs under
# Wine), an i386 entry for it, then wine32 and wine32-preloader (without the
# preloader, 32-bit Wine never starts under qemu). Where binfmt_misc cannot be
# had either, nothing is installed and the x86 tests are reported as not run.
# Quick when everything is already there. The binfmt_misc entry does not
# outlive a reboot, so it is registered again whenever it is missing.
set -e
cd "$(dirname "$0")/.."
binfmt=/proc/sys/fs/binfmt_misc
qemu=/usr/bin/qemu-i386
# qemu's own magic and mask for i386 programs (ELF class 32, machine 3).
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

installed() { dpkg -s "$1" >/dev/null 2>&1; }

# The URI of the machine's own main suite, from either form of apt's sources,
# with the key it is signed with when the sources name one: "URI [KEYRING]".
main_suite() {
  codename=$1
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk -v suite="$codename" '
      $1 == "deb" {
        key = ""; i = 2
        if ($2 ~ /^\[/) {
          for (; i <= NF; i++) {
            if ($i ~ /^\[?signed-by=/) { key = $i; sub(/^\[?signed-by=/, "", key); sub(/\]$/, "", key) }
            if ($i ~ /\]$/) break
          }
          i++
        }
        if ($(i + 1) == suite) { print $i, key; exit }
      }' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk -v suite="$codename" '
      function stanza() {
        if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ") && enabled != "no" && uri != "")
          print uri, key
        types = suites = uri = key = enabled = ""
      }
      /^[ \t]*$/ { stanza(); next }
      /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
      /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
      /^URIs:/ { uri = $2 }
      /^Signed-By:/ { key = $2 }
      /^Enabled:/ { enabled = $2 }
      END { stanza() }' "$file"
  done
}

if sh scripts/can-run-32bit.sh --native >/dev/null; then
  if ! installed wine32:i386; then
    echo "Installing: wine32:i386"
    export DEBIAN_FRONTEND=noninteractive
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    apt-get update -qq
    apt-get install -y -qq wine32:i386 >/dev/null
  fi
  exit 0
fi

if [ ! -f "$binfmt/register" ] && ! mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null; then
  echo "32-bit Wine not set up: the kernel runs no 32-bit programs and binfmt_misc cannot be mounted"
  exit 0
fi

codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
qemu_ready() {
  version=$(dpkg-query -W -f '${Version}' qemu-user 2>/dev/null) &&
    dpkg --compare-versions "$version" ge 1:10 && [ -x "$qemu" ]
}
if ! qemu_ready || ! installed wine32:i386 || ! installed wine32-preloader:i386; then
  export DEBIAN_FRONTEND=noninteractive
  if ! grep -qs "^[^#]*${codename}-backports" /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; then
    main=$(main_suite "$codename" | head -n 1)
    if [ -z "$main" ]; then
      echo "32-bit Wine not set up: no $codename suite in apt's sources to take the backports suite's address from"
      exit 0
    fi
    set -- $main
    {
      echo "Types: deb"
      echo "URIs: $1"
      echo "Suites: ${codename}-backports"
      echo "Components: main"
      [ -z "${2:-}" ] || echo "Signed-By: $2"
    } >/etc/apt/sources.list.d/tembrel-backports.sources
  fi
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update -qq
  if ! qemu_ready; then
    echo "Installing: qemu-user from ${codename}-backports"
    # Not its binfmt package: the entry below is the one wanted.
    apt-get install -y -qq --no-install-recommends "qemu-user/${codename}-backports" >/dev/null
  fi
fi

# Registered before wine32 is installed: some i386 packages run their own
# programs as they install. P keeps each program's own argv[0], O and C let
# qemu run programs it may execute but not read, and F opens qemu now, so
# that it is found in any mount namespace.
entry="$binfmt/qemu-i386"
if ! grep -qx enabled "$entry" 2>/dev/null || ! grep -qx "interpreter $qemu" "$entry" ||
   ! grep -qx "flags: POCF" "$entry"; then
  [ ! -f "$entry" ] || echo -1 >"$entry"
  printf '%s' ":qemu-i386:M::$magic:$mask:$qemu:POCF" >"$binfmt/register"
fi

missing=""
for p in wine32:i386 wine32-preloader:i386; do
  installed "$p" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  apt-get install -y -qq $missing >/dev/null
fi
