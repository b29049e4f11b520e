#!/bin/sh
# Runs a command while other work keeps the processor's cores busy, as on a
# shared build machine: the tests must pass there too.
#   sh scripts/busy-cores.sh [N] COMMAND [ARGUMENT]...
# N spinning processes (default: one a core) run at the command's own
# priority until it ends; they are stopped whatever way it ends, and the
# command's exit status is the script's.
set -u
count=$(nproc)
case "${1:-}" in
  ''|*[!0-9]*) ;;
  *) count=$1; shift ;;
esac
if [ $# -eq 0 ]; then
  echo "usage: sh scripts/busy-cores.sh [N] COMMAND [ARGUMENT]..." >&2
  exit 2
fi

spinners=""
# KILL, not TERM: a spinner signalled while its shell is still starting it
# could lose a TERM and spin on unowned. Spinners hold nothing to clean up.
stop_spinners() {
  [ -z "$spinners" ] || kill -KILL $spinners 2>/dev/null
  spinners=""
}
trap stop_spinners EXIT
trap 'stop_spinners; exit 130' INT
trap 'stop_spinners; exit 143' TERM

i=0
while [ "$i" -lt "$count" ]; do
  sh -c 'while :; do :; done' &
  spinners="$spinners $!"
  i=$((i + 1))
done

"$@"
status=$?
stop_spinners
exit $status
