#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them, each against its baseline in the same run.
# PostgreSQL figures come from a private server on 127.0.0.1 started here.
# Usage: scripts/bench.sh [name ...]   (names: bigcell cancel chooser contains description editorload
# library localfiles result search snippets spelling styler;
# chooser paints, so it is run by name under xvfb-run rather than by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DOXNET_BUILD_TESTS=OFF -DOXNET_BUILD_BENCH=ON

source "$root/scripts/pg-server.sh"
pg_server_start
trap pg_server_stop EXIT

names=("$@")
[ ${#names[@]} -gt 0 ] || names=(localfiles library contains styler result bigcell editorload description spelling cancel search snippets)
export QT_QPA_PLATFORM=offscreen
for name in "${names[@]}"; do
    echo "== bench_$name"
    "$root/build/bench/bench/bench_$name"
done
