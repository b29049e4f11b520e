#!/bin/sh
# Runs the Windows tests of a build (under Wine) with CTest. A test that
# failed because Wine could not start a process at all (its known start-up
# failures, below) runs once more, and the log says so; any other failure
# stands, so an intermittent fault in the program is never retried away.
#   sh scripts/ctest-wine.sh BUILD_DIR JOBS
# TEMBREL_CTEST_NOT_COUNTED: names of tests that run and are reported as
# usual, but whose failure does not fail this script (the x86 tests under
# emulation: scripts/x86-emulation.sh keeps that list and says why).
set -u
build=$1
jobs=$2
# What Wine prints or the tests report when a process did not start: an
# internal error (1359) from CreateProcess, or the Wine client losing its
# server. A test that failed having printed nothing at all is taken the same
# way (below).
signature='error 1359|wine client error|wine: could not load'

cd "$build" || exit 2
ctest --output-on-failure -j "$jobs" && exit 0
failed=Testing/Temporary/LastTestsFailed.log
log=Testing/Temporary/LastTest.log
[ -f "$failed" ] || exit 1
# Each failed test's own record, from its "Test: NAME" line to its end time.
# Names are matched as text: a parameterized test's name holds spaces,
# '#', '(' and ')'.
record() {
  awk -v name="$1" '
    !inside && substr($0, index($0, " Test: ") + 7) == name && index($0, " Test: ") { inside = 1 }
    inside { print }
    inside && index($0, "\"" name "\" end time") == 1 { exit }' "$log"
}
# Whether a test's record shows no output at all: every test program prints
# before it can fail (Google Test names its filter first), so a test that
# failed without a line never reached its own code; Wine did not start it.
printed_nothing() {
  record "$1" | awk '
    /^Output:$/ { getline; inside = seen = 1; next }
    /^<end of output>$/ { inside = 0 }
    inside && NF { printed = 1 }
    END { exit seen && !printed ? 0 : 1 }'
}
# The failed tests, a line each as "NUMBER:NAME"; retried by number.
retry=""
stand=""
not_counted=""
while IFS= read -r line; do
  number=${line%%:*}
  name=${line#*:}
  if record "$name" | grep -qE "$signature" || printed_nothing "$name"; then
    retry="$retry $number"
  elif printf ' %s ' "${TEMBREL_CTEST_NOT_COUNTED:-}" | grep -qF " $name "; then
    not_counted="$not_counted $name"
  else
    stand="$stand
  $name"
  fi
done <"$failed"
[ -z "$not_counted" ] || echo "Failed, not counted in this run's result:$not_counted"
if [ -n "$stand" ]; then
  echo "Failed, not retried:$stand"
  exit 1
fi
status=0
for number in $retry; do
  echo "Retrying test $number: Wine did not start a process the first time"
  ctest --output-on-failure -I "$number,$number" || status=1
done
exit $status
