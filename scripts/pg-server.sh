# Sourced by test.sh: a throw-away PostgreSQL cluster on the loopback interface, run as the
# postgres user (the server refuses root). Exports OXNET_TEST_PG_URL for the tests.

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

pg_server_start() {
    local bin
    bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
    PG_DIR=$(mktemp -d /tmp/oxnet-pg.XXXXXX)
    chmod 0755 "$PG_DIR"
    as_root chown postgres: "$PG_DIR"
    as_root runuser -u postgres -- "$bin/initdb" -D "$PG_DIR/data" -A trust -U postgres -E UTF8 --no-locale >/dev/null
    local port tries=0
    while :; do
        port=$((20000 + RANDOM % 20000))
        if as_root runuser -u postgres -- "$bin/pg_ctl" -D "$PG_DIR/data" -w -t 60 -l "$PG_DIR/server.log" \
            -o "-c listen_addresses=127.0.0.1 -p $port -k $PG_DIR -c fsync=off" start >/dev/null; then
            break
        fi
        tries=$((tries + 1))
        [ $tries -lt 5 ] || { cat "$PG_DIR/server.log"; return 1; }
    done
    PG_BIN=$bin
    as_root runuser -u postgres -- "$bin/createdb" -h 127.0.0.1 -p "$port" oxnet_test
    export OXNET_TEST_PG_URL="postgresql://postgres@127.0.0.1:$port/oxnet_test"
    echo "PostgreSQL for the tests: $OXNET_TEST_PG_URL"
}

pg_server_stop() {
    [ -n "${PG_DIR:-}" ] || return 0
    as_root runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m fast stop >/dev/null || true
    as_root rm -rf "$PG_DIR"
    PG_DIR=
}
