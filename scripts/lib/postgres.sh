# A throw-away PostgreSQL server for the tests: loopback only, a free port, its own data
# folder, run as the postgres user when we are root, stopped when the script ends.
# start_test_postgres exports KALVORA_TEST_PG_HOST, _PORT, _USER, _PASSWORD and _DB. The test
# account may create databases: each test program makes its own beside _DB and drops it again.

KALVORA_PG_DIR=""
KALVORA_PG_BIN=""
KALVORA_PG_RUN=()

stop_test_postgres() {
    [ -n "$KALVORA_PG_DIR" ] || return 0
    if [ -f "$KALVORA_PG_DIR/data/postmaster.pid" ]; then
        "${KALVORA_PG_RUN[@]}" "$KALVORA_PG_BIN/pg_ctl" -D "$KALVORA_PG_DIR/data" -m fast -w stop \
            >/dev/null 2>&1 || true
    fi
    rm -rf "$KALVORA_PG_DIR"
    KALVORA_PG_DIR=""
}

start_test_postgres() {
    KALVORA_PG_BIN="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
    if [ -z "$KALVORA_PG_BIN" ] || [ ! -x "$KALVORA_PG_BIN/initdb" ]; then
        echo "No PostgreSQL server found in /usr/lib/postgresql (Debian package postgresql)." >&2
        return 1
    fi
    KALVORA_PG_DIR="$(mktemp -d /tmp/kalvora-pg.XXXXXX)"
    trap stop_test_postgres EXIT
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres:postgres "$KALVORA_PG_DIR"
        KALVORA_PG_RUN=(runuser -u postgres --)
    fi
    local port password clerk_password
    port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')"
    password="$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')"
    clerk_password="$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')"
    # The superuser only over the server's own socket; the test account by password over TCP.
    "${KALVORA_PG_RUN[@]}" "$KALVORA_PG_BIN/initdb" -D "$KALVORA_PG_DIR/data" -U postgres -E UTF8 \
        --auth-local=trust --auth-host=scram-sha-256 --no-sync >"$KALVORA_PG_DIR/initdb.log" 2>&1 \
        || { cat "$KALVORA_PG_DIR/initdb.log" >&2; return 1; }
    "${KALVORA_PG_RUN[@]}" "$KALVORA_PG_BIN/pg_ctl" -D "$KALVORA_PG_DIR/data" -l "$KALVORA_PG_DIR/server.log" -w \
        -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$KALVORA_PG_DIR -c fsync=off" \
        start >/dev/null || { cat "$KALVORA_PG_DIR/server.log" >&2; return 1; }
    "${KALVORA_PG_RUN[@]}" "$KALVORA_PG_BIN/psql" -q -v ON_ERROR_STOP=1 -h "$KALVORA_PG_DIR" -p "$port" \
        -U postgres -d postgres >/dev/null <<SQL || return 1
CREATE ROLE kalvora_test LOGIN CREATEDB PASSWORD '$password';
CREATE DATABASE kalvora_test OWNER kalvora_test;
CREATE ROLE kalvora_clerk LOGIN PASSWORD '$clerk_password';
SQL
    export KALVORA_TEST_PG_HOST=127.0.0.1 KALVORA_TEST_PG_PORT="$port" KALVORA_TEST_PG_USER=kalvora_test \
        KALVORA_TEST_PG_PASSWORD="$password" KALVORA_TEST_PG_DB=kalvora_test
    # A login that may read and write the tables it is granted, and make nothing.
    export KALVORA_TEST_PG_CLERK_USER=kalvora_clerk KALVORA_TEST_PG_CLERK_PASSWORD="$clerk_password"
    # The database tests fail, not skip, without these.
    export KALVORA_TEST_REQUIRE_PG=1
    echo "PostgreSQL test server on 127.0.0.1:$port"
}
