# Sourced by the Wine benchmarks: the 200k-entry tree they list (200
# directories of 999 files), made natively in $1 once, because Wine takes
# half a minute for it; and winpath, the Windows name of a host path (the
# host's / is Z:).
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
