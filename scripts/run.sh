#!/bin/sh
# Installs what is missing, builds, and starts the simulated call center and the console.
# Without a display it runs under Xvfb, saves a screenshot every 5 seconds and serves the screen
# over VNC on 127.0.0.1 only (password printed; reach it through an SSH tunnel).
#   scripts/run.sh [--demo]
# --demo (or NORVI_DEMO=1): the configuration screen opens filled with the sim's address, key and
# ECCP account (NORVI_DEMO_URL, NORVI_DEMO_API_KEY, NORVI_DEMO_ECCP_USER, NORVI_DEMO_ECCP_PASSWORD,
# each can be set beforehand); they are shown and saved only by the screen's own button.
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
for arg in "$@"; do
  case "$arg" in
    --demo) NORVI_DEMO=1 ;;
    *) echo "unknown argument: $arg (scripts/run.sh [--demo])" >&2; exit 2 ;;
  esac
done
export NORVI_DEMO

if [ -z "$NORVI_IN_SESSION" ]; then
  "$ROOT/scripts/setup.sh"
  # Only what the demo runs; the test command builds the tests and benchmarks.
  NORVI_BUILD_TARGETS="norvi-console norvi-sim" "$ROOT/scripts/build.sh"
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
cleanup() {
  [ -n "$PIDS" ] && kill $PIDS 2>/dev/null || true
  [ -n "$VNC_DIR" ] && rm -rf "$VNC_DIR"
}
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
  # Someone at another machine can use the window too: VNC on loopback only, with a password
  # made for this run (VNC passwords have 8 characters).
  if command -v x11vnc >/dev/null; then
    VNC_PORT="${NORVI_VNC_PORT:-5900}"
    while ss -Hltn "sport = :$VNC_PORT" | grep -q .; do VNC_PORT=$((VNC_PORT + 1)); done
    VNC_DIR="$(mktemp -d)"
    VNC_PASSWORD="$(tr -dc 'A-Za-z0-9' </dev/urandom | head -c 8)"
    x11vnc -storepasswd "$VNC_PASSWORD" "$VNC_DIR/passwd" >/dev/null 2>&1
    x11vnc -display "$DISPLAY" -localhost -rfbport "$VNC_PORT" -rfbauth "$VNC_DIR/passwd" \
        -forever -shared -quiet >"$VNC_DIR/log" 2>&1 &
    PIDS="$PIDS $!"
    echo "== VNC on 127.0.0.1:$VNC_PORT, password $VNC_PASSWORD"
    echo "   from your machine: ssh -N -L $VNC_PORT:127.0.0.1:$VNC_PORT $(id -un)@$(hostname -f 2>/dev/null || hostname)"
    echo "   then open a VNC viewer on localhost:$VNC_PORT"
  else
    echo "== x11vnc is not installed: screenshots only (scripts/setup.sh installs it)"
  fi
fi

if [ -x "$BUILD_DIR/norvi-sim" ]; then
  echo "== starting the simulated call center"
  "$BUILD_DIR/norvi-sim" ${NORVI_SIM_ARGS:-} &
  PIDS="$PIDS $!"
  sleep 1
fi

if [ "$NORVI_DEMO" = 1 ]; then
  # The sim's own demo values (its defaults, as the README lists them).
  export NORVI_DEMO_URL="${NORVI_DEMO_URL:-http://127.0.0.1:8088}"
  export NORVI_DEMO_API_KEY="${NORVI_DEMO_API_KEY:-norvi-demo-key}"
  export NORVI_DEMO_ECCP_USER="${NORVI_DEMO_ECCP_USER:-norvi-console}"
  export NORVI_DEMO_ECCP_PASSWORD="${NORVI_DEMO_ECCP_PASSWORD:-eccp-demo}"
  echo "== demo: the configuration screen shows the sim's values; confirm them with its button"
fi

echo "== starting the console"
"$BUILD_DIR/norvi-console"
