#!/bin/sh
# Reading files for their digests (--hash), one run each, on two trees made
# once (bench/make_hash_trees.py): 2,000 files of 2 MiB (4 GiB) and 200,000
# files of 1-64 KiB. Prints "STATE NAME seconds peak-kB", then the ratios the
# goals are stated in:
#   warm, large, SHA-256: the rate against the machine's limit (two times
#     `openssl speed -evp sha256` on one core), and the time against
#     `find | xargs -P2 sha256sum`, `rhash -r --sha256`, `hashdeep -j2`;
#   warm, large, XXH3-128: the rate against reading the files;
#   warm, small: --hash xxh128 against --sizes alone plus reading the files;
#   cold (as root), large: against reading the files once in the listing's
#     order.
# Reading the files is measured twice: with cat (xargs cat >/dev/null), and
# with bench/read_files.c, one file at a time into one reused 1 MiB buffer,
# the floor (cat allocates a buffer a file, which costs more than the
# reading itself on some machines); the goals are checked against the floor.
# The runs without --jobs take what the program decides: on a disk the
# system calls rotational, one reader.
#
# usage: bench/hashing.sh
# TEMBREL_BENCH_BUILD, TEMBREL_BENCH_DIR: as for read_ahead.sh
set -e
cd "$(dirname "$0")/.."
build="${TEMBREL_BENCH_BUILD:-build/bench}"
work="${TEMBREL_BENCH_DIR:-${TMPDIR:-/tmp}/tembrel-bench}"
for tool in rhash hashdeep sha256sum openssl; do
  command -v "$tool" >/dev/null 2>&1 || { echo "bench: $tool is needed (apt-get install rhash hashdeep)" >&2; exit 1; }
done
. bench/native_bench.sh
bench_native_build
cc -O2 -o "$build/read_files" bench/read_files.c
read_files="$build/read_files"

hash_tree() {
  bench_made_once "$work/hash-$1" "the $1 tree" python3 bench/make_hash_trees.py "$1" "$work/hash-$1"
}
large=$(hash_tree large)
small=$(hash_tree small)

can_drop=no
if [ "$(id -u)" = 0 ] && sync && echo 3 >/proc/sys/vm/drop_caches 2>/dev/null; then can_drop=yes; fi
drop_caches() { sync; echo 3 >/proc/sys/vm/drop_caches; }

results="$work/hashing.results"
: >"$results"
# run STATE NAME COMMAND...: one run (warm: after one to fill the cache).
run() {
  state=$1 name=$2
  shift 2
  before=true
  if [ "$state" = cold ]; then before=drop_caches; else "$@" >/dev/null 2>&1 || true; fi
  line="$state $name $(bench_best_of 1 "$before" /dev/null "$@")"
  echo "$line" | tee -a "$results"
}
seconds() { awk -v n="$1" '$1 == "warm" && $2 == n { print $3 }' "$results"; }

# The files in the listing's order, from a manifest the program made.
"$list" --sort name --format xxh128sum "$large" "$work/large.manifest"
cut -c35- "$work/large.manifest" | sed "s|^|$large/|" >"$work/large.files"
find "$small" -type f >"$work/small.files"
large_bytes=$(( 2000 * 2 * 1024 * 1024 ))

one_core=$(openssl speed -evp sha256 -bytes 1048576 -seconds 3 2>/dev/null | awk '/^sha256/ { sub("k", "", $2); print $2 * 1000 }')
echo "openssl speed -evp sha256, 1 MiB blocks, one core: $(awk -v r="$one_core" 'BEGIN { printf "%.0f MB/s", r / 1e6 }')"

run warm sha256-default "$list" --sort name --format sha256sum "$large" "$work/out"
run warm sha256-jobs2 "$list" --jobs 2 --sort name --format sha256sum "$large" "$work/out"
run warm xargs-P2-sha256sum sh -c 'find "$0" -type f -print0 | xargs -0 -P2 -n 100 sha256sum' "$large"
run warm rhash rhash -r --sha256 "$large"
run warm hashdeep-j2 hashdeep -c sha256 -r -j2 "$large"
run warm xxh128-default "$list" --sort name --format xxh128sum "$large" "$work/out"
run warm xxh128-jobs2 "$list" --jobs 2 --sort name --format xxh128sum "$large" "$work/out"
run warm cat-large sh -c 'xargs -d "\n" cat <"$0" >/dev/null' "$work/large.files"
run warm read-large sh -c '"$0" <"$1"' "$read_files" "$work/large.files"

run warm small-xxh128-default "$list" --hash xxh128 "$small" "$work/out"
run warm small-xxh128-jobs2 "$list" --jobs 2 --hash xxh128 "$small" "$work/out"
run warm small-sizes "$list" --sizes "$small" "$work/out"
run warm cat-small sh -c 'xargs -d "\n" cat <"$0" >/dev/null' "$work/small.files"
run warm read-small sh -c '"$0" <"$1"' "$read_files" "$work/small.files"

if [ "$can_drop" = yes ]; then
  run cold xxh128-default "$list" --sort name --format xxh128sum "$large" "$work/out"
  run cold xxh128-jobs2 "$list" --jobs 2 --sort name --format xxh128sum "$large" "$work/out"
  run cold sha256-default "$list" --sort name --format sha256sum "$large" "$work/out"
  run cold sha256-jobs2 "$list" --jobs 2 --sort name --format sha256sum "$large" "$work/out"
  run cold cat-large sh -c 'xargs -d "\n" cat <"$0" >/dev/null' "$work/large.files"
  run cold read-large sh -c '"$0" <"$1"' "$read_files" "$work/large.files"
fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
rate() { awk -v s="$1" -v b="$large_bytes" 'BEGIN { printf "%.0f MB/s", b / s / 1e6 }'; }
limit=$(awk -v r="$one_core" -v b="$large_bytes" 'BEGIN { print b / (2 * r) }')
echo
echo "warm, large, SHA-256: machine's limit (2 cores) $(rate "$limit")"
for name in sha256-default sha256-jobs2; do
  echo "  $name: $(rate "$(seconds $name)"), $(ratio "$limit" "$(seconds $name)")x of the limit;" \
    "xargs -P2 sha256sum $(ratio "$(seconds xargs-P2-sha256sum)" "$(seconds $name)")x its time," \
    "rhash $(ratio "$(seconds rhash)" "$(seconds $name)")x, hashdeep -j2 $(ratio "$(seconds hashdeep-j2)" "$(seconds $name)")x"
done
echo "warm, large, XXH3-128: reading $(rate "$(seconds read-large)"), cat $(rate "$(seconds cat-large)")"
for name in xxh128-default xxh128-jobs2; do
  echo "  $name: $(rate "$(seconds $name)"), $(ratio "$(seconds read-large)" "$(seconds $name)")x the rate of reading," \
    "$(ratio "$(seconds cat-large)" "$(seconds $name)")x that of cat"
done
budget=$(awk -v a="$(seconds small-sizes)" -v b="$(seconds read-small)" 'BEGIN { print a + b }')
echo "warm, small: --sizes + reading = $budget s (with cat: $(awk -v a="$(seconds small-sizes)" -v b="$(seconds cat-small)" 'BEGIN { print a + b }') s)"
for name in small-xxh128-default small-xxh128-jobs2; do
  echo "  $name: $(seconds $name) s, $(ratio "$(seconds $name)" "$budget")x of --sizes + reading"
done
if [ "$can_drop" = yes ]; then
  cold_of() { awk -v n="$1" '$1 == "cold" && $2 == n { print $3 }' "$results"; }
  echo "cold, large: reading in the listing's order $(cold_of read-large) s, cat $(cold_of cat-large) s"
  for name in xxh128-default xxh128-jobs2 sha256-default sha256-jobs2; do
    echo "  cold $name: $(cold_of $name) s, $(ratio "$(cold_of $name)" "$(cold_of read-large)")x the time of reading"
  done
fi
echo "peak RSS of the program's runs: $(awk '$2 ~ /^(sha256|xxh128|small-xxh128)/ { if ($4 > m) m = $4 } END { print m }' "$results") kB"
