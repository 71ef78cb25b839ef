#!/usr/bin/env bash
# Installs the built workbench into a throw-away prefix and packs it as a .deb unpacked into a
# throw-away root; both must hold the program, the launcher the desktop entry names, the icons
# and valid desktop and AppStream metadata. check_install.sh <build folder> <source folder>
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
app_id=de.oxnet.SqlEditor
fail() { echo "FAIL: $*" >&2; exit 1; }

check_tree() { # <root> <prefix inside it>
    local root=$1 prefix=$2
    local desktop="$root$prefix/share/applications/$app_id.desktop"
    local metainfo="$root$prefix/share/metainfo/$app_id.metainfo.xml"
    for f in "$desktop" "$metainfo" \
        "$root$prefix/share/icons/hicolor/48x48/apps/$app_id.png" \
        "$root$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" \
        "$root$prefix/libexec/oxnet-sql-editor/oxnet_sql_editor" \
        "$root$prefix/share/oxnet-sql-editor/demo/ADS.ini"; do
        [ -f "$f" ] || fail "missing $f"
    done
    local exec_name
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [ -x "$root$prefix/bin/$exec_name" ] || fail "the desktop entry starts $exec_name, not in $prefix/bin"
    [ "$(sed -n 's/^Icon=//p' "$desktop")" = "$app_id" ] || fail "the desktop entry names another icon"
    file -b "$root$prefix/share/icons/hicolor/48x48/apps/$app_id.png" | grep -q "48 x 48" || fail "icon is not 48 px"
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
    appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli validate"
}

# cmake --install into a prefix; the launcher lays out a suite and finds the program from there.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_tree "$work/prefix" ""
suite="$work/suite"
mkdir -p "$work/home/runtime" && chmod 0700 "$work/home/runtime"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
    XDG_RUNTIME_DIR="$work/home/runtime" OXNET_SUITE="$suite" QT_QPA_PLATFORM=offscreen timeout -s KILL 5 "$work/prefix/bin/oxnet-sql-editor" \
    >/dev/null 2>&1 || true
for d in PROGRAMM MEMOS DATEN; do [ -d "$suite/$d" ] || fail "the launcher made no $d folder"; done
cmp -s "$work/prefix/libexec/oxnet-sql-editor/oxnet_sql_editor" "$suite/PROGRAMM/oxnet_sql_editor" \
    || fail "the launcher did not put the program into the suite"
[ ! -e "$suite/PROGRAMM/ADS.ini" ] || fail "the launcher wrote an ADS.ini"

# The .deb, unpacked as dpkg would put it.
(cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/*.deb)
dpkg-deb -x "$deb" "$work/root"
check_tree "$work/root" /usr
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libqscintilla2-qt6 libqt6sql6-sqlite libqt6sql6-psql hunspell-de-de fonts-liberation2 fonts-wine; do
    grep -q "$p" <<<"$depends" || fail "Depends lacks $p: $depends"
done
echo "install and package: OK ($(basename "$deb"))"
