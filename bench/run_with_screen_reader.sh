#!/bin/sh
# Runs a benchmark as an agent with a screen reader has the console: Qt's accessibility bridge on,
# a private session bus with the accessibility bus on it, and a listener registered for the events
# a screen reader follows (so the bridge sends them). Needs DISPLAY (Xvfb) and python3-pyatspi.
#   bench/run_with_screen_reader.sh build/bench/bench_dnc_list [args]
set -e
here="$(cd "$(dirname "$0")" && pwd)"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
exec dbus-run-session -- sh -c '
  /usr/bin/python3 "$0" &
  listener=$!
  # The listener is registered once it prints its first line.
  sleep 1.5
  shift
  "$@"
  status=$?
  kill $listener 2>/dev/null
  exit $status' "$here/a11y_listener.py" - "$@"
