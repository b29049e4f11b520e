#!/bin/sh
# The 32-bit tembrel-list.exe against the x64 one, both under Wine in the
# same prefix on the same tree of N entries (bench/make_tree.py, default
# 200000), warm. Each figure is the best of several runs after a warm-up run
# and includes Wine's start of a process; so does the start-up line, the time
# to list an empty directory, shown for scale. Says how the 32-bit program
# ran: natively, or under qemu's user-mode emulator where the kernel refuses
# 32-bit programs (scripts/setup-x86.sh), which is expected to be several
# times slower. Also checks that both wrote the same bytes.
#
#   sh bench/x86_vs_x64.sh [N]
# TEMBREL_BENCH_RUNS: measured runs per program (default 3)
# TEMBREL_BENCH_DIR:  where the tree and outputs are kept (default /tmp/tembrel-bench)
set -e
cd "$(dirname "$0")/.."
n="${1:-200000}"
runs="${TEMBREL_BENCH_RUNS:-3}"
work="${TEMBREL_BENCH_DIR:-${TMPDIR:-/tmp}/tembrel-bench}"
if ! how=$(sh scripts/can-run-32bit.sh) || [ ! -f /usr/lib/wine/wine ]; then
  echo "bench: 32-bit Wine cannot run here${how:+: $how}" >&2
  exit 1
fi

. bench/native_bench.sh
. bench/wine_bench.sh
for arch in x64 x86; do
  if [ ! -f "build/win-$arch/CMakeCache.txt" ]; then
    cmake -S . -B "build/win-$arch" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$arch.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "build/win-$arch" -j "$(nproc)" --target tembrel-list >/dev/null
done
# The prefix of the x86 tests: made once 32-bit Wine was there, so both run.
export TEMBREL_WINEPREFIX="${TEMBREL_X86_WINEPREFIX:-$PWD/build/wineprefix-x86}"
sh scripts/wine-prefix.sh
trap 'WINEPREFIX="$TEMBREL_WINEPREFIX" wineserver -k 2>/dev/null || true' EXIT
tree=$(bench_native_tree "$n")
out="$work/x86-vs-x64"
mkdir -p "$out/empty"

results="$out"

echo "tree: $n entries; x86 run $how; wall seconds, best of $runs warm runs, Wine's process start included"
for arch in x64 x86; do
  list="build/win-$arch/cli/tembrel-list.exe"
  best "$arch start-up (empty dir)" "$list" "$(winpath "$out/empty")" "$(winpath "$out/empty-$arch.txt")"
  best "$arch text" "$list" --no-default-excludes "$(winpath "$tree")" "$(winpath "$out/$arch.txt")"
  best "$arch xml" "$list" --no-default-excludes --format xml "$(winpath "$tree")" "$(winpath "$out/$arch.xml")"
done
for form in text xml; do
  awk -v x64="$(cat "$out/x64 $form.ms")" -v x86="$(cat "$out/x86 $form.ms")" -v form="$form" \
    'BEGIN { printf "%-30s %8.2fx\n", "x86 / x64, " form, x86 / x64 }'
done
if cmp -s "$out/x64.txt" "$out/x86.txt" && cmp -s "$out/x64.xml" "$out/x86.xml"; then
  echo "same bytes: yes"
else
  echo "same bytes: NO"
  exit 1
fi
