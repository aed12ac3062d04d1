#!/bin/sh
# Installs what is missing and builds everything once, with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/, preset "linux-asan": console, sim, tests, and the
# benchmarks, built and not run). Checks the style (clang-format, qmllint, the installer script),
# runs the whole test suite with ctest under the sanitizers, then the fuzz targets for a bounded time.
# BUILD_DIR overrides the build folder.
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build-asan}"
"$ROOT/scripts/setup.sh"
cd "$ROOT"
echo "== configuring $BUILD_DIR (address and undefined-behaviour sanitizers)"
cmake --preset linux-asan -B "$BUILD_DIR" >/dev/null
echo "== building ($(nproc) cores)"
ninja -C "$BUILD_DIR"
BUILD_DIR="$BUILD_DIR" "$ROOT/scripts/check_style.sh"
echo "== running the tests (with sanitizers)"
# A use after free, an overflow or undefined behaviour anywhere a test reaches fails the run.
# Leaks are not checked: Qt and the platform libraries keep process-lifetime allocations. Strict
# string checks stay off: the X keyboard library hands strndup unterminated buffers with a length.
# Inside a private session bus so nothing Qt starts outlives the run.
ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    dbus-run-session -- ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 --timeout 600
if [ -x "$ROOT/fuzz/run.sh" ]; then
  # Each target for its own bounded time (fuzz/run.sh), or NORVI_FUZZ_SECONDS for every target.
  echo "== fuzzing"
  "$ROOT/fuzz/run.sh" ${NORVI_FUZZ_SECONDS:+"$NORVI_FUZZ_SECONDS"}
fi
echo "== all tests passed"
