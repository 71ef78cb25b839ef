#!/usr/bin/env bash
# The draft journal under fire: starts the real program, types into it, kills it with SIGKILL at a
# random moment, restarts it and checks that every change typed longer ago than the promise before
# the kill is offered again. Prints the cycles and the losses (goal: 0).
# Usage: bench/draft_killloop.sh [cycles=60] [promise ms=400] [build folder=build/test]
# The default promise is the journal's debounce interval (300 ms) plus 100 ms for the timer and the
# write on a busy machine.
# (OXNET_DRAFT_SEED repeats a run)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cycles=${1:-60}
promise=${2:-400}
build=${3:-$root/build/test}
[ -x "$build/tests/tst_shell_draftprocess" ] || cmake --build "$build" --parallel 2 --target tst_shell_draftprocess

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/runtime" "$scratch/work"
chmod 700 "$scratch/runtime"
cd "$scratch/work"
OXNET_DRAFT_CYCLES=$cycles OXNET_DRAFT_PROMISE_MS=$promise QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$scratch/runtime" \
    XDG_CONFIG_HOME="$scratch/config" HOME="$scratch" \
    "$build/tests/tst_shell_draftprocess" killedWhileTypingLosesNothing 2>&1 |
    grep -E "draft kill loop|not offered|FAIL|PASS   :.*killed" || true
