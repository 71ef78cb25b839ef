#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs each for the given seconds.
# Usage: scripts/fuzz.sh [seconds] [name ...]   (names: banner comments ini rtf snippets spellwords tokenizer)
# Each target starts from its seeds in fuzz/corpus/<name>/ and grows a working corpus in
# build/fuzz/corpus/<name>/; failing inputs of the last run are kept in build/fuzz/artifacts/<name>/.
# A file fuzz/corpus/<name>/crash-* is a known open fault: while it still fails it is left out of
# the run, and a finding that breaks the same invariant counts as that fault found again, not as
# a new one. Once it passes, it is run like any seed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
shift || true
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(banner comments ini rtf snippets spellwords tokenizer)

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
    rm -rf "$artifacts" && mkdir -p "$artifacts"
    # One worker process that goes on after a crash, so a known fault found again does not end the
    # run early; every input it keeps is judged below. A hang or a memory blow-up ends the run.
    code=0
    "$exe" -fork=1 -ignore_crashes=1 -ignore_timeouts=0 -ignore_ooms=0 -max_total_time="$seconds" \
        -timeout=10 -artifact_prefix="$artifacts/" "$work" >"$log" 2>&1 || code=$?
    grep -E '^#[0-9]+' "$log" | tail -n 1 | cut -d' ' -f1 | sed 's/^#/executed inputs: /; s/:$//'
    again=0
    fresh=()
    for found in "$artifacts"/*; do
        [ -e "$found" ] || continue
        finding="sanitizer report"
        if [[ $(basename "$found") == crash-* ]] && ! "$exe" "$found" >"$build/found.log" 2>&1; then
            finding=$(broken "$build/found.log")
        fi
        if [ "$finding" != "sanitizer report" ] && printf '%s\n' "${known[@]}" | grep -qxF "$finding"; then
            again=$((again + 1))
        else
            fresh+=("$found")
        fi
    done
    [ $again -eq 0 ] || echo "fuzz_$name found known open faults again ($again inputs); no new finding among them"
    if [ ${#fresh[@]} -gt 0 ] || { [ $code -ne 0 ] && [ $again -eq 0 ]; }; then
        tail -n 40 "$log"
        for found in "${fresh[@]}"; do
            echo "--- $found"
            "$exe" "$found" 2>&1 | grep -E 'invariant broken|ERROR|SUMMARY' || true
        done
        echo "fuzz_$name found a failing input: see $artifacts/"
        failed+=("$name")
    fi
done
[ ${#failed[@]} -eq 0 ] || { echo "Fuzz targets with findings: ${failed[*]}"; exit 1; }
