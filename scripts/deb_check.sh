#!/bin/sh
# Bench step (not part of test.sh): builds the .deb, installs it with apt on this machine (as
# root), starts the installed console on a private X display, checks that its window is mapped
# and makes it leave through "Sair". Prints the package's size and the times; removes the package
# again unless NORVI_DEB_KEEP=1.
#   scripts/deb_check.sh                      (release build in build-package/, preset linux-package)
#   NORVI_DEB_BUILD_DIR=build scripts/deb_check.sh   (package an existing build folder instead)
# The console runs in a network namespace of its own, so its fixed single-instance port cannot
# meet another console running on the machine.
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
if [ "$(id -u)" != 0 ]; then
  echo "deb_check.sh installs a package: run it as root" >&2
  exit 1
fi
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

if [ -n "$NORVI_DEB_BUILD_DIR" ]; then
  BUILD_DIR="$NORVI_DEB_BUILD_DIR"
else
  BUILD_DIR="$ROOT/build-package"
  echo "== configuring $BUILD_DIR (preset linux-package)"
  cmake --preset linux-package >/dev/null
fi
echo "== building the console"
nice ninja -C "$BUILD_DIR" -j1 norvi-console
echo "== packaging"
OUT="$BUILD_DIR/deb"
rm -rf "$OUT"
(cd "$BUILD_DIR" && cpack -G DEB -B "$OUT" >/dev/null)
DEB="$(ls "$OUT"/norvi-radavazoro_*.deb)"
echo "package: $DEB ($(du -k "$DEB" | cut -f1) KiB)"
dpkg-deb -f "$DEB" Package Version Architecture Depends Recommends Installed-Size
dpkg-deb -c "$DEB" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print "  " $0 }'

echo "== installing with apt"
t0=$(now)
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$DEB" >/dev/null
t1=$(now)
echo "installed in $(elapsed "$t0" "$t1") s"
test -x /usr/bin/norvi-console
test -f /usr/share/applications/norvi-radavazoro.desktop
test -f /usr/share/icons/hicolor/256x256/apps/norvi-radavazoro.png
test -f /usr/lib/norvi-radavazoro/assets/app_icon.ico

status=0
echo "== starting the installed console under Xvfb"
t2=$(now)
unshare -n sh -c 'ip link set lo up && exec "$@"' sh \
    "$ROOT/tests/run_with_keyring.sh" /usr/bin/python3 "$ROOT/scripts/deb_check_console.py" \
    --console /usr/bin/norvi-console || status=$?
t3=$(now)
echo "start, window, \"Sair\" and exit in $(elapsed "$t2" "$t3") s"

if [ "$NORVI_DEB_KEEP" != 1 ]; then
  echo "== removing the package"
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq norvi-radavazoro >/dev/null
fi
[ "$status" = 0 ] && echo "== the .deb installs and its console starts and leaves through \"Sair\"" || echo "== FAILED"
exit "$status"
