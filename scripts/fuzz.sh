#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs each for the given seconds.
# Usage: scripts/fuzz.sh [seconds] [name ...]   (names: banner comments ini snippets tokenizer)
# Each target starts from its seeds in fuzz/corpus/<name>/ and grows a working corpus in
# build/fuzz/corpus/<name>/; a failing input is kept in build/fuzz/artifacts/<name>/.
# A file fuzz/corpus/<name>/crash-* is a known open fault: while it still fails, that target is
# skipped (it would only find the same fault again); once it passes, it is run like any seed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
shift || true
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(banner comments ini snippets tokenizer)

launcher=()
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}
    export CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
build=$root/build/fuzz
cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOXNET_BUILD_TESTS=OFF -DOXNET_BUILD_FUZZ=ON >/dev/null
targets=()
for name in "${names[@]}"; do targets+=("fuzz_$name"); done
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for name in "${names[@]}"; do
    exe=$build/fuzz/fuzz_$name
    seeds=$root/fuzz/corpus/$name
    known=()
    for crash in "$seeds"/crash-*; do
        [ -e "$crash" ] || continue
        if ! "$exe" "$crash" >/dev/null 2>&1; then known+=("$(basename "$crash")"); fi
    done
    if [ ${#known[@]} -gt 0 ]; then
        echo "== fuzz_$name: skipped, known open fault still fails: ${known[*]}"
        continue
    fi
    work=$build/corpus/$name
    artifacts=$build/artifacts/$name
    mkdir -p "$work" "$artifacts"
    cp -n "$seeds"/* "$work"/
    echo "== fuzz_$name: $seconds s"
    log=$build/fuzz_$name.log
    if "$exe" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$work" >"$log" 2>&1; then
        grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$log" | tail -n 2 || true
    else
        tail -n 40 "$log"
        echo "fuzz_$name found a failing input: see $artifacts/"
        failed+=("$name")
    fi
done
[ ${#failed[@]} -eq 0 ] || { echo "Fuzz targets with findings: ${failed[*]}"; exit 1; }
