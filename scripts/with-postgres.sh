#!/usr/bin/env bash
# Runs a command next to a throw-away PostgreSQL server: a fresh cluster listening only on
# 127.0.0.1 at a free port, named to the command by TORVA_TEST_POSTGRES, stopped and removed when
# the command ends, whatever happens. Returns the command's exit code.
#   bash scripts/with-postgres.sh [--if-available] COMMAND [ARGS...]
# TORVA_TEST_POSTGRES_CONTROL names a program that stops ("stop") and starts again ("start") the
# cluster, for a test of an outage; such a test runs under a cluster of its own, as other tests
# would lose theirs. With --if-available, where no cluster can be run the command runs without one
# (no server named: its PostgreSQL cases skip). TORVA_POSTGRES_OPTIONS adds server settings
# ("-c name=value ..."); tests leave it unset.
set -euo pipefail

if_available=0
if [ "${1:-}" = "--if-available" ]; then
    if_available=1
    shift
fi
if [ $# -eq 0 ]; then
    echo "usage: $0 [--if-available] COMMAND [ARGS...]" >&2
    exit 2
fi

# Without a cluster: fails, or with --if-available runs the command with no server named.
unavailable() {
    echo "with-postgres: $1" >&2
    shift
    [ "$if_available" -eq 1 ] || exit 1
    echo "with-postgres: running without a PostgreSQL server" >&2
    unset TORVA_TEST_POSTGRES TORVA_TEST_POSTGRES_CONTROL
    exec "$@"
}

bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)"
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
    unavailable "no PostgreSQL server programs under /usr/lib/postgresql" "$@"
fi

# The server refuses to run as root: as root, it runs as the user postgres.
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
    id postgres >/dev/null 2>&1 || unavailable "no user postgres" "$@"
    as_owner=(runuser -u postgres --)
fi

# As root the folder sits in /tmp, where the user postgres can reach it.
tmp="${TMPDIR:-/tmp}"
[ ${#as_owner[@]} -eq 0 ] || tmp=/tmp
folder="$(mktemp -d "$tmp/torva-pg.XXXXXX")"
if [ ${#as_owner[@]} -gt 0 ]; then chown postgres "$folder"; fi
chmod 700 "$folder"
data="$folder/data"
started=0

cleanup() {
    if [ "$started" -eq 1 ]; then
        "${as_owner[@]}" "$bindir/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$folder"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A port the system calls free now; without python3, a random high one (a taken one fails the
# start, and the loop below tries another).
free_port() {
    if command -v python3 >/dev/null 2>&1; then
        python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
    else
        echo $((20000 + RANDOM % 40000))
    fi
}

"${as_owner[@]}" "$bindir/initdb" -D "$data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 \
    >"$folder/initdb.log" 2>&1 || { cat "$folder/initdb.log" >&2; exit 1; }

# A port taken between choosing it and the server binding it is tried again with another.
for attempt in 1 2 3 4 5; do
    port="$(free_port)"
    options="-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$folder"
    options="$options -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
    options="$options -c max_connections=400 -c shared_buffers=32MB"
    # More "-c name=value" settings, later ones winning (benchmarks turn syncing back on).
    options="$options ${TORVA_POSTGRES_OPTIONS:-}"
    started=1
    if "${as_owner[@]}" "$bindir/pg_ctl" -D "$data" -l "$folder/server.log" -o "$options" \
        -w -t 60 start >/dev/null 2>&1; then
        break
    fi
    started=0
    if [ "$attempt" -eq 5 ]; then
        echo "with-postgres: the server did not start" >&2
        cat "$folder/server.log" >&2 || true
        exit 1
    fi
done

for _ in $(seq 100); do
    "$bindir/pg_isready" -q -h 127.0.0.1 -p "$port" && break
    sleep 0.1
done
"$bindir/pg_isready" -q -h 127.0.0.1 -p "$port" || { echo "with-postgres: the server does not answer" >&2; exit 1; }

# The control program, with the owner, folders and options of this cluster written into it.
control="$folder/control"
{
    echo '#!/usr/bin/env bash'
    echo '# Stops or starts again one throw-away PostgreSQL cluster of scripts/with-postgres.sh.'
    echo 'set -euo pipefail'
    printf 'pg_ctl=(%s %q -D %q)\n' "${as_owner[*]:-}" "$bindir/pg_ctl" "$data"
    echo 'case "${1:-}" in'
    echo '    stop) "${pg_ctl[@]}" -m fast -w stop >/dev/null ;;'
    printf '    start) "${pg_ctl[@]}" -l %q -o %q -w -t 60 start >/dev/null ;;\n' \
        "$folder/server.log" "$options"
    echo '    *) echo "usage: $0 stop|start" >&2; exit 2 ;;'
    echo 'esac'
} >"$control"
chmod 700 "$control"

export TORVA_TEST_POSTGRES="postgresql://postgres@127.0.0.1:$port/postgres"
export TORVA_TEST_POSTGRES_CONTROL="$control"
set +e
"$@"
status=$?
set -e
exit "$status"
