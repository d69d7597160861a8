# A throw-away PostgreSQL server for the tests: initdb in a temporary folder, an unprivileged
# user, loopback only, a port of its own. Sourced by ./desk test.

start_test_postgres() {
    local bindir
    bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    if [ -z "$bindir" ]; then
        echo "SKIP: PostgreSQL non installato: i casi del motore condiviso saranno saltati"
        return 0
    fi
    PG_TEST_DIR=$(mktemp -d /tmp/desk-pg.XXXXXX)
    local as=()
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres "$PG_TEST_DIR"
        as=(runuser -u postgres --)
    fi
    local port=$((20000 + RANDOM % 20000))
    # The server's settings go into its configuration, so that a test that stops the server can
    # start it again the same way with a plain "pg_ctl start".
    if ! "${as[@]}" "$bindir/initdb" -D "$PG_TEST_DIR/data" -A trust -U desk >"$PG_TEST_DIR/initdb.log" 2>&1 ||
       ! printf "port = %s\nunix_socket_directories = '%s'\nlisten_addresses = '127.0.0.1'\nfsync = off\n" \
            "$port" "$PG_TEST_DIR" >>"$PG_TEST_DIR/data/postgresql.conf" ||
       ! "${as[@]}" "$bindir/pg_ctl" -D "$PG_TEST_DIR/data" -l "$PG_TEST_DIR/server.log" -w start >/dev/null; then
        echo "SKIP: server PostgreSQL di prova non avviato (vedi $PG_TEST_DIR): casi saltati"
        return 0
    fi
    PG_TEST_AS=("${as[@]}")
    PG_TEST_BIN=$bindir
    export DESK_TEST_PG_HOST=127.0.0.1 DESK_TEST_PG_PORT=$port DESK_TEST_PG_USER=desk
    # For the tests that stop and start the server under an open connection: pg_ctl, the data
    # folder, its log, and the system user the server runs as (empty: the caller's own).
    export DESK_TEST_PG_CTL=$bindir/pg_ctl DESK_TEST_PG_DATA=$PG_TEST_DIR/data \
        DESK_TEST_PG_LOG=$PG_TEST_DIR/server.log DESK_TEST_PG_OS_USER=${as:+postgres}
}

stop_test_postgres() {
    [ -n "${PG_TEST_BIN:-}" ] || return 0
    "${PG_TEST_AS[@]}" "$PG_TEST_BIN/pg_ctl" -D "$PG_TEST_DIR/data" -m fast stop >/dev/null 2>&1 || true
    rm -rf "$PG_TEST_DIR"
}
