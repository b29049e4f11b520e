# Sourced by the Wine benchmarks, from the top of the tree, with $build set:
#   bench_build TARGET...  configures $build as a Windows x64 Release build if
#                          it is not one yet, builds the targets and makes the
#                          Wine prefix ready;
#   bench_tree DIR         the 200k-entry tree they list (200 directories of
#                          999 files), made natively once, because Wine takes
#                          half a minute for it;
#   winpath PATH           the Windows name of a host path (the host's / is Z:);
#   best NAME COMMAND...   runs the Windows COMMAND under Wine once to warm
#                          up and $runs times more, prints NAME and the lowest
#                          wall time in seconds, and keeps it in milliseconds
#                          in $results/NAME.ms.
bench_build() {
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$build" -j "$(nproc)" --target "$@" >/dev/null
  export TEMBREL_WINEPREFIX="${TEMBREL_WINEPREFIX:-$PWD/build/wineprefix}"
  sh scripts/wine-prefix.sh
}

bench_tree() {
  if [ ! -f "$1.complete" ]; then
    rm -rf "$1"
    mkdir -p "$1"
    for d in $(seq 0 199); do
      mkdir "$1/d$d"
      (cd "$1/d$d" && seq -f "file%g.txt" 1 999 | xargs touch)
    done
    touch "$1.complete"
  fi
}

winpath() { echo "Z:$1" | tr / '\\'; }

best() {
  name=$1
  shift
  sh scripts/wine-run.sh "$@" >/dev/null 2>&1  # warm-up
  lowest=""
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    sh scripts/wine-run.sh "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [ -z "$lowest" ] || [ "$ms" -lt "$lowest" ]; then lowest=$ms; fi
  done
  printf '%-30s %8.3f\n' "$name" "$(awk "BEGIN { print $lowest / 1000 }")"
  echo "$lowest" >"$results/$name.ms"
}
