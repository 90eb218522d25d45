# A throw-away SMTP sink for the tests (Debian's python3-aiosmtpd, run by Debian's own python3):
# loopback only, free ports, a self-signed certificate made at start, stopped when the script
# ends. Nothing is relayed. start_test_smtp exports KALVORA_TEST_SMTP_HOST, _PORT (STARTTLS,
# AUTH after TLS), _PLAIN_PORT (no TLS), _USER, _PASSWORD, _CAFILE, _MAILDIR (one JSON file per
# accepted message), _PLAINLOG (what the plain listener received), and the special recipients
# _REFUSE, _DROP and _SLOW (see smtp_sink.py).

KALVORA_SMTP_DIR=""
KALVORA_SMTP_PID=""

stop_test_smtp() {
    if [ -n "$KALVORA_SMTP_PID" ]; then
        kill "$KALVORA_SMTP_PID" 2>/dev/null || true
        wait "$KALVORA_SMTP_PID" 2>/dev/null || true
        KALVORA_SMTP_PID=""
    fi
    [ -n "$KALVORA_SMTP_DIR" ] && rm -rf "$KALVORA_SMTP_DIR"
    KALVORA_SMTP_DIR=""
}

# Adds a command to the EXIT trap, keeping the one already there.
kalvora_add_exit_trap() {
    local command="$1" current
    current="$(trap -p EXIT)"
    if [ -n "$current" ]; then
        eval "set -- $current" # trap -- 'old command' EXIT
        trap -- "$3; $command" EXIT
    else
        trap -- "$command" EXIT
    fi
}

start_test_smtp() {
    local python=/usr/bin/python3
    if ! "$python" -c 'import aiosmtpd' 2>/dev/null; then
        echo "No aiosmtpd for $python (Debian package python3-aiosmtpd)." >&2
        return 1
    fi
    command -v openssl >/dev/null || { echo "No openssl (Debian package openssl)." >&2; return 1; }
    KALVORA_SMTP_DIR="$(mktemp -d /tmp/kalvora-smtp.XXXXXX)"
    kalvora_add_exit_trap stop_test_smtp
    local dir="$KALVORA_SMTP_DIR"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1" \
        -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" \
        -keyout "$dir/key.pem" -out "$dir/cert.pem" >"$dir/openssl.log" 2>&1 \
        || { cat "$dir/openssl.log" >&2; return 1; }
    export KALVORA_TEST_SMTP_USER="kalvora-test-$(head -c 6 /dev/urandom | od -An -tx1 | tr -d ' \n')"
    export KALVORA_TEST_SMTP_PASSWORD="$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')"
    export KALVORA_TEST_SMTP_REFUSE=refused@kalvora.test KALVORA_TEST_SMTP_DROP=drop@kalvora.test \
        KALVORA_TEST_SMTP_SLOW=slow@kalvora.test
    "$python" "$KALVORA_ROOT/scripts/lib/smtp_sink.py" "$dir" >"$dir/server.log" 2>&1 &
    KALVORA_SMTP_PID=$!
    local i
    for i in $(seq 1 100); do
        [ -f "$dir/ports" ] && break
        kill -0 "$KALVORA_SMTP_PID" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -f "$dir/ports" ]; then
        echo "The SMTP test server did not start:" >&2
        cat "$dir/server.log" >&2
        return 1
    fi
    local port plain_port
    read -r port plain_port <"$dir/ports"
    export KALVORA_TEST_SMTP_HOST=127.0.0.1 KALVORA_TEST_SMTP_PORT="$port" \
        KALVORA_TEST_SMTP_PLAIN_PORT="$plain_port" KALVORA_TEST_SMTP_CAFILE="$dir/cert.pem" \
        KALVORA_TEST_SMTP_MAILDIR="$dir/mail" KALVORA_TEST_SMTP_PLAINLOG="$dir/plain"
    # The e-mail tests fail, not skip, without these.
    export KALVORA_TEST_REQUIRE_SMTP=1
    echo "SMTP test server on 127.0.0.1:$port (STARTTLS), 127.0.0.1:$plain_port (plain)"
}
