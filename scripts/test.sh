#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test with ctest; then builds and runs
# the same tests again under AddressSanitizer + UndefinedBehaviorSanitizer (build/asan), and runs
# each fuzz target for a short while (scripts/fuzz.sh). Any sanitizer report fails the run.
# A private PostgreSQL server is started on 127.0.0.1 for the data-layer tests and stopped after.
# Extra arguments go to both ctest runs (e.g. -R core). OXNET_FUZZ_SECONDS sets the fuzz time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

stages=()
stage_start=0
begin_stage() { stage_start=$SECONDS; echo "=== $1"; }
end_stage() { stages+=("$(printf '%-28s %3d min %02d s' "$1" $(((SECONDS - stage_start) / 60)) $(((SECONDS - stage_start) % 60)))"); }
report_stages() { echo "=== Stage times"; printf '%s\n' "${stages[@]}"; }

source "$root/scripts/pg-server.sh"
trap 'pg_server_stop; report_stages' EXIT

begin_stage "build"
"$root/scripts/build.sh" "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOXNET_WERROR=ON
end_stage "build"

pg_server_start

begin_stage "tests"
(cd "$root/build/test" && ctest --output-on-failure --parallel "$(nproc)" "$@")
end_stage "tests"

# -O1 keeps the sanitizer build quick to compile and its stacks readable; warnings were already
# made errors in the plain build.
begin_stage "build (sanitizers)"
"$root/scripts/build.sh" "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" \
    -DOXNET_SANITIZE=ON
end_stage "build (sanitizers)"

begin_stage "tests (sanitizers)"
reports=$root/build/asan/sanitizer-reports
rm -rf "$reports" && mkdir -p "$reports"
# Reports go to files as well, so one from a child process (the app a test starts) is not lost.
asan_options="halt_on_error=1:log_path=$reports/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"
status=0
(cd "$root/build/asan" && ASAN_OPTIONS="detect_leaks=1:$asan_options" \
    ctest --output-on-failure --parallel "$(nproc)" "$@") || status=$?
# LeakSanitizer's own tracer now and then crashes while it stops the threads at exit ("Tracer
# caught signal 11" … "LeakSanitizer has encountered a fatal error"): a failure of the tool, not a
# finding. When that is all the reports say, the failed tests run again (at most three times) and
# must then be clean.
tool_failure() { grep -q "LeakSanitizer has encountered a fatal error" "$1"; }
for attempt in 1 2 3; do
    [ $status -ne 0 ] && [ -n "$(ls -A "$reports")" ] || break
    only_tool=1
    for f in "$reports"/*; do tool_failure "$f" || only_tool=0; done
    [ $only_tool -eq 1 ] || break
    for f in "$reports"/*; do echo "--- $f (tool failure, the failed tests run again)"; cat "$f"; done
    rm -f "$reports"/*
    status=0
    (cd "$root/build/asan" && ASAN_OPTIONS="detect_leaks=1:$asan_options" \
        ctest --output-on-failure --rerun-failed) || status=$?
done
if [ -n "$(ls -A "$reports")" ]; then
    for f in "$reports"/*; do echo "--- $f"; cat "$f"; done
    echo "Sanitizer reports above."
    status=1
fi
unset UBSAN_OPTIONS LSAN_OPTIONS
end_stage "tests (sanitizers)"
[ $status -eq 0 ] || exit $status

begin_stage "fuzz smoke"
"$root/scripts/fuzz.sh" "${OXNET_FUZZ_SECONDS:-20}"
end_stage "fuzz smoke"
