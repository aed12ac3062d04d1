#!/bin/sh
# Builds the console, the sim and the tests with AddressSanitizer and UndefinedBehaviorSanitizer
# in a folder of their own and runs the whole suite there: a use after free, an overflow or
# undefined behaviour anywhere a test reaches fails the run.
#   scripts/sanitize.sh            (after scripts/setup.sh)
# NORVI_ASAN_BUILD_DIR overrides the folder (default build-asan beside the sources).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${NORVI_ASAN_BUILD_DIR:-$ROOT/build-asan}"
echo "== configuring $BUILD_DIR (address and undefined-behaviour sanitizers)"
# Preset "linux-asan": -O1 and line tables only, so the checks stay and the build is quicker.
cd "$ROOT"
cmake --preset linux-asan -B "$BUILD_DIR" >/dev/null
echo "== building with sanitizers"
ninja -C "$BUILD_DIR"
echo "== running the tests with sanitizers"
# Leaks are not checked: Qt and the platform libraries keep process-lifetime allocations.
ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    dbus-run-session -- ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 --timeout 600
