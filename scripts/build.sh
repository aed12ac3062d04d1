#!/bin/sh
# Configures and builds into build/ (or $BUILD_DIR). Extra arguments go to cmake.
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
echo "== configuring $BUILD_DIR"
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
echo "== building ($(nproc) cores)"
ninja -C "$BUILD_DIR"
