#!/bin/sh
# Whether 32-bit x86 programs run here, which 32-bit Wine (and so the Windows
# x86 tests) needs: a tiny static i386 program is made and run. Exits 0 when
# it runs and says how: "natively", or "under emulation (INTERPRETER)" when
# the kernel refuses 32-bit programs and a binfmt_misc entry hands them to an
# emulator (scripts/setup-x86.sh registers qemu's); otherwise exits 1, with
# the reason on stdout.
#   sh scripts/can-run-32bit.sh [--native]
# With --native only the kernel's own support counts, emulator or not.
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
printf '.globl _start\n_start:\n movl $1, %%eax\n xorl %%ebx, %%ebx\n int $0x80\n' >"$work/exit.s"
if ! as --32 -o "$work/exit.o" "$work/exit.s" 2>/dev/null || ! ld -m elf_i386 -o "$work/exit" "$work/exit.o" 2>/dev/null; then
  echo "no 32-bit assembler and linker here to probe with"
  exit 1
fi
# A binfmt_misc entry comes before the kernel's own loader, so an emulator's
# entry would answer for the kernel. Emulators' entries match the whole ELF
# identification, padding included, which the kernel does not read: a copy
# with a padding byte set runs only where the kernel itself runs it.
cp "$work/exit" "$work/exit-native"
printf '\001' | dd of="$work/exit-native" bs=1 seek=15 conv=notrunc 2>/dev/null
if "$work/exit-native" >/dev/null 2>&1; then
  echo "natively"
  exit 0
fi
if [ "${1:-}" != --native ] && "$work/exit" >/dev/null 2>&1; then
  # The enabled entry for i386 programs (ELF class 32, machine 3) names it.
  interpreter=$(for entry in /proc/sys/fs/binfmt_misc/*; do
    grep -qx enabled "$entry" 2>/dev/null && grep -q '^magic 7f454c4601.*0300$' "$entry" &&
      sed -n 's/^interpreter //p' "$entry"
  done | head -n 1)
  echo "under emulation (${interpreter:-a binfmt_misc entry})"
  exit 0
fi
error=$("$work/exit-native" 2>&1)
if [ "${1:-}" = --native ]; then
  echo "this kernel does not run 32-bit programs (${error##*: })"
else
  echo "this kernel does not run 32-bit programs (${error##*: }), and no emulator is registered for them with binfmt_misc"
fi
exit 1
