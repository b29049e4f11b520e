# Sourced by the native benchmarks, from the top of the tree, with $build
# and $work set:
#   bench_native_build    configures and builds $build as a Release build of
#                         tembrel-list and compiles the minimal walk beside it
#                         ($list and $walk name the two);
#   bench_native_tree N   the deterministic tree of N entries
#                         (bench/make_tree.py), made once in $work and reused;
#                         prints its path.
bench_native_build() {
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target tembrel-list -j "$(nproc)" >/dev/null
  cc -O2 -o "$build/minimal_walk" bench/minimal_walk.c
  list="$build/cli/tembrel-list"
  walk="$build/minimal_walk"
  mkdir -p "$work"
}

bench_native_tree() {
  tree_dir="$work/tree-$1"
  if [ ! -f "$tree_dir.made" ]; then
    rm -rf "$tree_dir"
    echo "making a tree of $1 entries in $tree_dir ..." >&2
    python3 bench/make_tree.py "$tree_dir" "$1"
    touch "$tree_dir.made"
  fi
  echo "$tree_dir"
}
