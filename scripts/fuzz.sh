#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs each for the given seconds.
# Usage: scripts/fuzz.sh [seconds] [name ...]   (names: banner comments ini snippets tokenizer)
# Each target starts from its seeds in fuzz/corpus/<name>/ and grows a working corpus in
# build/fuzz/corpus/<name>/; a failing input is kept in build/fuzz/artifacts/<name>/.
# A file fuzz/corpus/<name>/crash-* is a known open fault: while it still fails it is left out of
# the run, and a finding that breaks the same invariant counts as that fault found again, not as
# a new one. Once it passes, it is run like any seed.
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
# The invariant a failing input breaks, as the target prints it (a sanitizer report has none).
broken() { grep -m1 -o 'invariant broken: [^(]*' "$1" || echo "sanitizer report"; }
failed=()
for name in "${names[@]}"; do
    exe=$build/fuzz/fuzz_$name
    seeds=$root/fuzz/corpus/$name
    work=$build/corpus/$name
    artifacts=$build/artifacts/$name
    mkdir -p "$work" "$artifacts"
    known=()
    for input in "$seeds"/*; do
        if [[ $(basename "$input") == crash-* ]] && ! "$exe" "$input" >"$build/known.log" 2>&1; then
            known+=("$(broken "$build/known.log")")
            echo "== fuzz_$name: known open fault $(basename "$input"): ${known[-1]}"
            rm -f "$work/$(basename "$input")"
        else
            cp -n "$input" "$work"/
        fi
    done
    echo "== fuzz_$name: $seconds s"
    log=$build/fuzz_$name.log
    if "$exe" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$work" >"$log" 2>&1; then
        grep -E '^stat::number_of_executed_units' "$log" || true
    else
        finding=$(broken "$log")
        if [ "$finding" != "sanitizer report" ] && printf '%s\n' "${known[@]}" | grep -qxF "$finding"; then
            echo "fuzz_$name found a known open fault again ($finding); no new finding"
        else
            tail -n 40 "$log"
            echo "fuzz_$name found a failing input: see $artifacts/"
            failed+=("$name")
        fi
    fi
done
[ ${#failed[@]} -eq 0 ] || { echo "Fuzz targets with findings: ${failed[*]}"; exit 1; }
