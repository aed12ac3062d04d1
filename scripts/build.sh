#!/bin/sh
# Configures (CMakePresets.json, preset "linux") and builds into build/ (or $BUILD_DIR): everything,
# or only the targets named in NORVI_BUILD_TARGETS. Extra arguments go to cmake.
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
echo "== configuring $BUILD_DIR"
cd "$ROOT"
cmake --preset linux -B "$BUILD_DIR" "$@" >/dev/null
echo "== building ($(nproc) cores)"
ninja -C "$BUILD_DIR" ${NORVI_BUILD_TARGETS:-}
