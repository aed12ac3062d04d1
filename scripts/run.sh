#!/bin/sh
# Installs what is missing, builds, and starts the simulated call center and the console.
# Without a display it runs under Xvfb and saves a screenshot every 5 seconds.
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

if [ -z "$NORVI_IN_SESSION" ]; then
  "$ROOT/scripts/setup.sh"
  "$ROOT/scripts/build.sh"
fi

# The settings live in the Secret Service: start a private session bus and keyring when there
# is none (a desktop session already has both).
if [ -z "$DBUS_SESSION_BUS_ADDRESS" ] && [ -z "$NORVI_IN_SESSION" ]; then
  echo "== starting a session bus and keyring for the settings store"
  NORVI_IN_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi
if [ -n "$NORVI_IN_SESSION" ]; then
  # A demo keyring of its own beside the checkout, so a keyring already in the home folder
  # (with another password) is never touched; its unlock password is a setting
  # (NORVI_KEYRING_PASSWORD).
  export XDG_DATA_HOME="$ROOT/.demo-session"
  mkdir -p "$XDG_DATA_HOME"
  printf '%s' "${NORVI_KEYRING_PASSWORD:-norvi-demo}" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
fi

PIDS=""
cleanup() { [ -n "$PIDS" ] && kill $PIDS 2>/dev/null || true; }
trap cleanup EXIT INT TERM

if [ -z "$DISPLAY" ]; then
  export DISPLAY=:77
  echo "== no display: starting Xvfb on $DISPLAY"
  Xvfb "$DISPLAY" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
  PIDS="$PIDS $!"
  sleep 1
  SHOTS="$ROOT/shots"
  mkdir -p "$SHOTS"
  echo "== screenshots of the window every 5 s: $SHOTS/latest.png"
  ( while sleep 5; do import -window root "$SHOTS/latest.png" 2>/dev/null || true; done ) &
  PIDS="$PIDS $!"
fi

if [ -x "$BUILD_DIR/norvi-sim" ]; then
  echo "== starting the simulated call center"
  "$BUILD_DIR/norvi-sim" ${NORVI_SIM_ARGS:-} &
  PIDS="$PIDS $!"
  sleep 1
fi

echo "== starting the console"
"$BUILD_DIR/norvi-console"
