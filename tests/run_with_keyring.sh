#!/bin/sh
# Runs one test program against a real Secret Service: a private session bus with an
# unlocked gnome-keyring, both gone when the test ends.
set -e
exec dbus-run-session -- sh -c '
  export XDG_DATA_HOME="$(mktemp -d)"
  echo -n norvi-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  # Wait (up to 10 s) for the Secret Service to be on the bus.
  for i in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
      string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
    sleep 0.1
  done
  "$0" "$@"
  status=$?
  rm -rf "$XDG_DATA_HOME"
  exit $status' "$@"
