#!/usr/bin/env bash
# Installs, with apt, whatever the build, the tests, the fuzz targets (clang with libFuzzer) and
# the demo need and this machine lacks.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config ccache dpkg-dev file
    qt6-base-dev qt6-multimedia-dev libgl-dev
    libqscintilla2-qt6-dev
    libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc
    libsqlite3-dev sqlite3 libpq-dev postgresql
    unixodbc libsqliteodbc odbc-postgresql
    hunspell-de-de libhunspell-dev qt6-translations-l10n
    fonts-dejavu-core fonts-liberation2 fonts-wine xvfb xauth x11-utils imagemagick
    desktop-file-utils appstream
    clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
echo "Installing: ${missing[*]}"
as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
