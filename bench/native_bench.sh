# Sourced by the native benchmarks, from the top of the tree, with $build
# and $work set:
#   bench_native_build    configures and builds $build as a Release build of
#                         tembrel-list and compiles the minimal walk beside it
#                         ($list and $walk name the two);
#   bench_native_tree N   the deterministic tree of N entries
#                         (bench/make_tree.py), made once in $work and reused;
#                         prints its path;
#   bench_made_once DIR WHAT COMMAND...
#                         the same for any tree COMMAND makes in DIR;
#   bench_best_of RUNS BEFORE OUTPUT COMMAND...
#                         runs COMMAND RUNS times, the command BEFORE before
#                         each run, its standard output to OUTPUT, and prints
#                         "seconds peak-kB", the best of the runs;
#   bench_warm_best NAME COMMAND...
#                         "NAME seconds peak-kB", the best of $runs runs
#                         after a warm-up run, standard output discarded.
bench_native_build() {
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target tembrel-list -j "$(nproc)" >/dev/null
  cc -O2 -o "$build/minimal_walk" bench/minimal_walk.c
  list="$build/cli/tembrel-list"
  walk="$build/minimal_walk"
  mkdir -p "$work"
}

bench_native_tree() {
  bench_made_once "$work/tree-$1" "a tree of $1 entries" python3 bench/make_tree.py "$work/tree-$1" "$1"
}

# bench_made_once DIR WHAT COMMAND...: makes DIR with COMMAND unless it was
# made whole before; prints DIR.
bench_made_once() {
  made_dir=$1 made_what=$2
  shift 2
  if [ ! -f "$made_dir.made" ]; then
    rm -rf "$made_dir"
    echo "making $made_what in $made_dir ..." >&2
    "$@"
    touch "$made_dir.made"
  fi
  echo "$made_dir"
}

bench_best_of() {
  runs_of=$1 before=$2 output_of=$3
  shift 3
  best_ms="" best_kb=""
  for _ in $(seq "$runs_of"); do
    $before
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$work/time" "$@" >"$output_of" 2>/dev/null || true
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    kb=$(tail -1 "$work/time")
    if [ -z "$best_ms" ] || [ "$ms" -lt "$best_ms" ]; then best_ms=$ms; fi
    if [ -z "$best_kb" ] || [ "$kb" -lt "$best_kb" ]; then best_kb=$kb; fi
  done
  echo "$(awk "BEGIN { printf \"%.3f\", $best_ms / 1000 }") $best_kb"
}

bench_warm_best() {
  name=$1
  shift
  "$@" >/dev/null 2>&1 || true  # a comparison that finds differences exits 1
  echo "$name $(bench_best_of "$runs" true /dev/null "$@")"
}
