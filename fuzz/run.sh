#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 (address and undefined-behaviour sanitizers) in a
# build folder of their own and runs each for a bounded time. Fails on any crash or finding.
#   fuzz/run.sh [seconds per target]   (without it, each target runs for its own time below)
# Targets run side by side, one per core, longest first: on two cores the stage takes about 2.5
# minutes of fuzzing.
# NORVI_FUZZ_BUILD_DIR overrides the build folder (default build-fuzz beside the sources).
set -euo pipefail

seconds="${1:-}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${NORVI_FUZZ_BUILD_DIR:-$root/build-fuzz}"
# target, committed seeds (under fuzz/), dictionary (under fuzz/), seconds by default, largest input
# in bytes. JSON readers get room for documents nested far deeper than any answer needs (a 100,000
# deep array is 200 KB); the engine's framing and XML stay small.
table=(
    "fuzz_sim_http corpus_sim_http sim_http.dict 45 262144"
    "fuzz_backend_records corpus_backend_records backend_records.dict 40 262144"
    "fuzz_eccp_framing corpus eccp.dict 40 8192"
    "fuzz_eccp_xml corpus eccp.dict 40 8192"
    "fuzz_sim_requests corpus_sim_requests sim_requests.dict 30 262144"
    "fuzz_update_manifest corpus_update_manifest update_manifest.dict 30 262144"
    "fuzz_rest_decode corpus_rest_decode rest_decode.dict 25 262144"
    "fuzz_stored_settings corpus_stored_settings stored_settings.dict 25 262144"
    "fuzz_form_drafts corpus_form_drafts form_drafts.dict 20 262144"
)
targets=()
for row in "${table[@]}"; do targets+=("${row%% *}"); done

CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVI_BUILD_FUZZ=ON \
    -DNORVI_BUILD_TESTS=OFF -DNORVI_BUILD_BENCH=OFF -DNORVI_BUILD_SIM=OFF >/dev/null
nice ninja -C "$build" "${targets[@]}"

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
# One target per core at a time, each into its own log, shown once all have ended.
jobs_max="$(nproc)"
fuzz_one() {
    local target="$1" seeds="$2" dict="$3" time="$4" max_len="$5"
    local corpus="$build/fuzz-corpus/$target" # grows from run to run; the seeds stay as committed
    mkdir -p "$corpus"
    "$build/fuzz/$target" "$corpus" "$root/fuzz/$seeds" \
        -dict="$root/fuzz/$dict" -max_total_time="$time" -max_len="$max_len" -timeout=10 \
        -rss_limit_mb=2048 -artifact_prefix="$artifacts/$target-" -print_final_stats=1 \
        >"$artifacts/$target.log" 2>&1
}
failed=0
pids=()
names=()
for row in "${table[@]}"; do
    read -r target seeds dict default_seconds max_len <<<"$row"
    time="${seconds:-$default_seconds}"
    echo "== $target for ${time}s, inputs up to $max_len bytes"
    fuzz_one "$target" "$seeds" "$dict" "$time" "$max_len" &
    pids+=("$!")
    names+=("$target")
    while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do sleep 1; done
done
for i in "${!pids[@]}"; do
    target="${names[$i]}"
    if wait "${pids[$i]}"; then
        grep -E "^stat::(number_of_executed_units|new_units_added)" "$artifacts/$target.log" |
            sed "s/^/$target /" || true
    else
        echo "== $target failed:"
        tail -n 60 "$artifacts/$target.log"
        failed=1
    fi
done
[ "$failed" -eq 0 ] || exit 1
echo "fuzzing passed: no crash in ${#targets[@]} targets"
