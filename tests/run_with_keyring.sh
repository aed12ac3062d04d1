#!/bin/sh
# Runs one test program against a real Secret Service: a private session bus with an
# unlocked gnome-keyring, both gone when the test ends.
set -e
exec dbus-run-session -- sh -c '
  export XDG_DATA_HOME="$(mktemp -d)"
  echo -n norvi-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  sleep 0.3
  "$0" "$@"
  status=$?
  rm -rf "$XDG_DATA_HOME"
  exit $status' "$@"
