#!/usr/bin/env bash
# Builds the workbench and starts it on the demo suite in demo-suite/ (made once, never overwritten).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DOXNET_BUILD_TESTS=OFF
"$root/scripts/make-demo-suite.sh" "$root/build/release/app/oxnet_sql_editor" "$root/demo-suite"
cd "$root/demo-suite/PROGRAMM"
exec ./oxnet_sql_editor "$@"
