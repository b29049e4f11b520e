#!/bin/sh
# Whether this machine's kernel runs 32-bit x86 programs, which 32-bit Wine
# (and so the Windows x86 tests) needs: a tiny static i386 program is made
# and run. Exits 0 when it runs; otherwise 1, with the reason on stdout.
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
printf '.globl _start\n_start:\n movl $1, %%eax\n xorl %%ebx, %%ebx\n int $0x80\n' >"$work/exit.s"
if ! as --32 -o "$work/exit.o" "$work/exit.s" 2>/dev/null || ! ld -m elf_i386 -o "$work/exit" "$work/exit.o" 2>/dev/null; then
  echo "no 32-bit assembler and linker here to probe with"
  exit 1
fi
if ! error=$("$work/exit" 2>&1); then
  echo "this kernel does not run 32-bit programs (${error##*: })"
  exit 1
fi
exit 0
