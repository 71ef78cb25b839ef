#!/usr/bin/env bash
# Builds the release program and packs it as a Debian package: build/package/oxnet-sql-editor_*.deb.
# Install it with: sudo apt install ./build/package/oxnet-sql-editor_<version>_amd64.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build/package" -DCMAKE_BUILD_TYPE=Release -DOXNET_BUILD_TESTS=OFF
cd "$root/build/package"
rm -f ./*.deb
cpack -G DEB >/dev/null
ls "$root"/build/package/*.deb
