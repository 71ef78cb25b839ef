#!/usr/bin/env bash
# Refreshes docs/screenshot.png, the picture of the window in the README: builds the program, lays
# out a fresh demo suite, starts it under Xvfb and photographs the window.
# screenshot.sh [output.png]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/screenshot.png}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DOXNET_BUILD_TESTS=OFF
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/scripts/make-demo-suite.sh" "$root/build/release/app/oxnet_sql_editor" "$work/suite"
mkdir -p "$work/home/runtime" "$(dirname "$out")"
chmod 0700 "$work/home/runtime"
cat > "$work/shoot.sh" <<'SHOOT'
set -eu
cd "$SUITE/PROGRAMM"
./oxnet_sql_editor &
pid=$!
# The window shows once creation is done; give it its first paints as well.
for _ in $(seq 1 50); do
    id=$(xwininfo -root -tree | awk '/"ORVEX! - SQL - EDITOR /{print $1; exit}')
    [ -n "$id" ] && break
    sleep 0.2
done
[ -n "$id" ] || { echo "the window did not show" >&2; kill $pid; exit 1; }
sleep 2
import -window "$id" "$SHOT"
kill $pid
SHOOT
HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
    XDG_RUNTIME_DIR="$work/home/runtime" SUITE="$work/suite" SHOT="$work/shot.png" \
    xvfb-run -a -s "-screen 0 1400x900x24" bash "$work/shoot.sh"
# Small enough for the repository: a palette of 256 colours keeps the window's flat look.
convert "$work/shot.png" -colors 256 -strip "png8:$out"
echo "$out: $(identify -format '%wx%h' "$out"), $(stat -c %s "$out") bytes"
