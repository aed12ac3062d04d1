#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 (address and undefined-behaviour sanitizers) in a
# build folder of their own and runs each for a bounded time. Fails on any crash or finding.
#   fuzz/run.sh [seconds per target, default 60]
# NORVI_FUZZ_BUILD_DIR overrides the build folder (default build-fuzz beside the sources).
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${NORVI_FUZZ_BUILD_DIR:-$root/build-fuzz}"
targets=(fuzz_eccp_framing fuzz_eccp_xml)

CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVI_BUILD_FUZZ=ON \
    -DNORVI_BUILD_TESTS=OFF -DNORVI_BUILD_BENCH=OFF -DNORVI_BUILD_SIM=OFF >/dev/null
nice ninja -C "$build" "${targets[@]}"

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
for target in "${targets[@]}"; do
    corpus="$build/fuzz-corpus/$target" # grows from run to run; the seeds stay as committed
    mkdir -p "$corpus"
    echo "== $target for ${seconds}s"
    "$build/fuzz/$target" "$corpus" "$root/fuzz/corpus" \
        -dict="$root/fuzz/eccp.dict" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
        -rss_limit_mb=2048 -artifact_prefix="$artifacts/$target-" -print_final_stats=1
done
echo "fuzzing passed: no crash in ${#targets[@]} targets"
