#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test with ctest.
# A private PostgreSQL server is started on 127.0.0.1 for the data-layer tests and stopped after.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOXNET_WERROR=ON

source "$root/scripts/pg-server.sh"
pg_server_start
trap pg_server_stop EXIT

cd "$root/build/test"
ctest --output-on-failure --parallel "$(nproc)" "$@"
