#!/bin/sh
# Installs what is missing, builds everything (benchmarks are built, not run), checks the style
# (clang-format, qmllint), runs the whole test suite with ctest, then the fuzz targets for a
# bounded time.
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" -DNORVI_BUILD_TESTS=ON -DNORVI_BUILD_BENCH=ON
BUILD_DIR="$BUILD_DIR" "$ROOT/scripts/check_style.sh"
echo "== running the tests"
# Inside a private session bus so nothing Qt starts outlives the run.
dbus-run-session -- ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 --timeout 300
if [ -x "$ROOT/fuzz/run.sh" ]; then
  # Each target for its own bounded time (fuzz/run.sh), or NORVI_FUZZ_SECONDS for every target.
  echo "== fuzzing"
  "$ROOT/fuzz/run.sh" ${NORVI_FUZZ_SECONDS:+"$NORVI_FUZZ_SECONDS"}
fi
echo "== all tests passed"
