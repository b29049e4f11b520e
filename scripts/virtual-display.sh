# Sourced: makes sure a display is up for the Windows programs' windows,
# starting Xvfb on $DISPLAY (default :99) when nothing answers there, and
# stopping it again when the sourcing script exits.
export DISPLAY="${DISPLAY:-:99}"
if ! xdpyinfo >/dev/null 2>&1; then
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  tembrel_xvfb_pid=$!
  trap 'kill $tembrel_xvfb_pid 2>/dev/null' EXIT
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi
