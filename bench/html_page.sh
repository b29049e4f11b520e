#!/bin/sh
# The HTML form on the 1M-entry tree: its size against the JSON form's, the
# time to write it against the XML form's (warm cache, best of 3), and in
# headless Chromium the time to the first painted tree, a search matching
# about 1,000 names, and the page's memory. Plain listings and ones with
# --sizes --times.
#
# usage: bench/html_page.sh
# TEMBREL_BENCH_BUILD, TEMBREL_BENCH_RUNS, TEMBREL_BENCH_DIR: as for read_ahead.sh
set -e
cd "$(dirname "$0")/.."
build="${TEMBREL_BENCH_BUILD:-build/bench}"
runs="${TEMBREL_BENCH_RUNS:-3}"
work="${TEMBREL_BENCH_DIR:-${TMPDIR:-/tmp}/tembrel-bench}"
. bench/native_bench.sh
bench_native_build
tree_dir=$(bench_native_tree 1000000)

for details in "" "--sizes --times"; do
  kind=${details:+"with --sizes --times"}
  kind=${kind:-plain}
  # shellcheck disable=SC2086
  {
    bench_warm_best "xml" "$list" $details --format xml "$tree_dir" "$work/page.xml"
    bench_warm_best "html" "$list" $details --format html "$tree_dir" "$work/page.html"
    "$list" $details --format json "$tree_dir" "$work/page.json"
  } >"$work/html-results"
  html_bytes=$(stat -c %s "$work/page.html")
  json_bytes=$(stat -c %s "$work/page.json")
  echo
  echo "$kind listing, 1000000 entries"
  awk '{ printf "write %-5s %7.3f s  peak %5.1f MB\n", $1, $2, $3 / 1024; t[$1] = $2 }
       END { printf "write html / xml: %.2fx (goal <= 1.2x)\n", t["html"] / t["xml"] }' "$work/html-results"
  awk -v h="$html_bytes" -v j="$json_bytes" \
    'BEGIN { printf "size html %.1f MB, json %.1f MB: %.2fx (goal <= 1.2x)\n", h / 1e6, j / 1e6, h / j }'
  # Names from make_tree.py carry a six-digit counter: "_001" matches the
  # thousand entries made as 1000 to 1999.
  /usr/bin/python3 bench/page_timing.py "$work/page.html" _001 | sed 's/^/browser /'
done
