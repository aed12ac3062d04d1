#!/bin/sh
# Style gates: every C++ file as clang-format lays it out, and qmllint silent over every QML
# file of every module (run after the build, which writes the modules' type information). Then the
# Windows installer script against the install rules (packaging/check_inno_files.py).
set -e
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
cd "$ROOT"
echo "== clang-format check"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
echo "== no hand-kept busy flag or request counter in a room (ActionRunner and LoadTracker keep them)"
if git grep -nE '\b(bool|int|qint64|quint64) m_([a-z]+(Busy|Loading|Saving|Sending|Sequence|Seq|Attempt|Generation))\b|\b(bool|int|qint64|quint64) m_(busy|loading|saving|sending|cancelling|sequence|seq|attempt|generation)\b' \
    -- signin console followup history admin crm whatsapp update app; then
    echo "use ActionRunner (busy, failures) or LoadTracker (newest read wins) instead" >&2
    exit 1
fi
echo "== qmllint"
ninja -C "$BUILD_DIR" all_qmllint
echo "== installer script against the install rules"
STAGE="$(mktemp -d)"
trap 'rm -rf "$STAGE"' EXIT
cmake --install "$BUILD_DIR" --component console --prefix "$STAGE" >/dev/null
python3 "$ROOT/packaging/check_inno_files.py" --iss "$ROOT/packaging/windows/norvi.iss" \
    --installed "$STAGE/$(cat "$BUILD_DIR/packaging/app_dir.txt")" \
    --runtime-items "$BUILD_DIR/packaging/windows_runtime_items.txt" \
    --updater-header "$ROOT/core/updater.h"
