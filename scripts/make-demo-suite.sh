#!/usr/bin/env bash
# Lays out a suite folder as the program expects it:
#   <suite>/PROGRAMM/   the executable and its alias catalogue ADS.ini
#   <suite>/MEMOS/      the suite's memo folder (settings file)
#   <suite>/DATEN/      the SQLite databases the catalogue names
# Only what is missing is created; files a user has changed stay as they are.
# The executable itself is always refreshed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=$1
suite=$2
mkdir -p "$suite/PROGRAMM" "$suite/MEMOS" "$suite/DATEN"
install -m 0755 "$exe" "$suite/PROGRAMM/oxnet_sql_editor"
[ -e "$suite/PROGRAMM/ADS.ini" ] || cp "$root/demo/ADS.ini" "$suite/PROGRAMM/ADS.ini"
# The demo is an internal workstation: its marker skips the access prompt. Laid once, so a marker
# the user removed to see the lock stays removed.
if [ ! -e "$suite/.intern-marker-laid" ]; then
    : > "$suite/PROGRAMM/OXNET-SQL-INTERN.MRK"
    : > "$suite/.intern-marker-laid"
fi
for seed in "$root"/demo/*.sql; do
    [ -e "$seed" ] || continue
    db="$suite/DATEN/$(basename "${seed%.sql}").sqlite"
    if [ ! -e "$db" ]; then
        # A run that failed half-way leaves its .part behind; seeding on top of it would fail again.
        rm -f "$db.part"
        sqlite3 "$db.part" < "$seed"
        mv "$db.part" "$db"
    fi
done
