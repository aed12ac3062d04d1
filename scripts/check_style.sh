#!/bin/sh
# Style gates: every C++ file as clang-format lays it out, and qmllint silent over every QML
# file of the module (run after the build, which writes the module's type information).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
cd "$ROOT"
echo "== clang-format check"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
echo "== qmllint"
ninja -C "$BUILD_DIR" norvi_core_qmllint norvi_software_style_qmllint
