#!/usr/bin/env bash
# One back end of the server load benchmark (run.sh calls it): a fresh torva-server on loopback
# over SQLite or PostgreSQL and, side by side, nginx serving the same replies as static files over
# TLS with the same certificate; then wrk against both with the same requests. Appends one line
# per load point to RESULTS: back end, load, connections, torva-server req/s, nginx req/s, notes.
#   bash bench/server/part.sh sqlite|postgres RESULTS
# For postgres, TORVA_TEST_POSTGRES names a throw-away server (scripts/with-postgres.sh).
# Settings: TORVA_BENCH_THREADS (server threads and nginx workers, default 4),
# TORVA_BENCH_SECONDS (each poll run, default 10), TORVA_BENCH_STEP_SECONDS (default 5),
# TORVA_BENCH_CONNECTIONS (default "1 64 512"), TORVA_BENCH_HANDLER_THREADS (the server's
# handler_threads; default: the server chooses).
set -euo pipefail

backend="$1"
results="$2"
cd "$(dirname "$0")/../.."
bin="$PWD/build/release"
scripts="$PWD/bench/server"
threads="${TORVA_BENCH_THREADS:-4}"
seconds="${TORVA_BENCH_SECONDS:-10}"
step_seconds="${TORVA_BENCH_STEP_SECONDS:-5}"
read -r -a connections <<<"${TORVA_BENCH_CONNECTIONS:-1 64 512}"
generator_threads=$(nproc)
[ "$generator_threads" -gt 8 ] && generator_threads=8
spares=2  # games per generator thread beyond its connections, in case a step is refused

work="$(mktemp -d /tmp/torva-bench.XXXXXX)"
server_pid=""
nginx_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    [ -n "$nginx_pid" ] && kill -QUIT "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# nginx's workers run as nobody: they must reach the static files.
chmod 755 "$work"

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

generator_threads_for() {
    local c="$1"
    [ "$c" -lt "$generator_threads" ] && echo "$c" || echo "$generator_threads"
}

# --- torva-server ---------------------------------------------------------------------------
"$bin/server/torva-server" init "$work/server" --port 0 >/dev/null
settings="$work/server/torva-server.conf"
# Only seat 0 polls, and no seat for long: the seats must not count as left during the run.
sed -i -e "s/^threads = .*/threads = $threads/" -e 's/^left_after = .*/left_after = 86400/' \
    -e 's/^waiting_expiry = .*/waiting_expiry = 86400/' "$settings"
if [ -n "${TORVA_BENCH_HANDLER_THREADS:-}" ]; then
    sed -i "s/^handler_threads = .*/handler_threads = $TORVA_BENCH_HANDLER_THREADS/" "$settings"
fi
database=()
if [ "$backend" = postgres ]; then
    : "${TORVA_TEST_POSTGRES:?run under scripts/with-postgres.sh}"
    psql -q "$TORVA_TEST_POSTGRES" -c "CREATE DATABASE torva_bench" >/dev/null
    # Named in the table's notes: whether a commit waits for its log on the disk.
    synchronous="$(psql -qAt "$TORVA_TEST_POSTGRES" -c "SHOW synchronous_commit")"
    database=(--db "${TORVA_TEST_POSTGRES%/*}/torva_bench")
fi
"$bin/server/torva-server" run "$work/server" "${database[@]}" 2>"$work/server.log" &
server_pid=$!
port=""
for _ in $(seq 100); do
    port="$(sed -n 's/.*serving on 127\.0\.0\.1:\([0-9]*\) (TLS).*/\1/p' "$work/server.log" | head -n 1)"
    [ -n "$port" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$port" ] || { echo "part: torva-server did not start" >&2; cat "$work/server.log" >&2; exit 1; }

# Games: one set for each step run, so that every run starts from indexes the file knows.
games=0
for c in "${connections[@]}"; do
    t="$(generator_threads_for "$c")"
    games=$((games + t * (c / t + spares)))
done
mkdir -p "$work/load"
timeout 180 "$bin/bench/torva_server_load_setup" "https://127.0.0.1:$port" "$work/server/server.crt" \
    "$settings" "$games" "$work/load" 4

# --- nginx ----------------------------------------------------------------------------------
www="$work/nginx/www/multiv4/multigame"
mkdir -p "$www" "$work/nginx/temp"
cp "$work/load/poll.reply" "$www/gametable.php"
cp "$work/load/step.reply" "$www/gameturn.php"
chmod -R a+rX "$work/nginx"
nginx_port="$(free_port)"
cat >"$work/nginx/nginx.conf" <<EOF
worker_processes $threads;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 4096; }
http {
    access_log off;
    types { }
    default_type "application/json; charset=utf-8";
    sendfile on;
    keepalive_timeout 65s;
    keepalive_requests 100000000;
    client_body_temp_path $work/nginx/temp/body;
    proxy_temp_path $work/nginx/temp/proxy;
    fastcgi_temp_path $work/nginx/temp/fastcgi;
    uwsgi_temp_path $work/nginx/temp/uwsgi;
    scgi_temp_path $work/nginx/temp/scgi;
    server {
        listen 127.0.0.1:$nginx_port ssl;
        ssl_certificate $work/server/server.crt;
        ssl_certificate_key $work/server/server.key;
        root $work/nginx/www;
        # A POST to a static file is answered with the file, as a GET is.
        error_page 405 =200 \$uri;
    }
}
EOF
nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" -g 'daemon off;' 2>"$work/nginx/stderr" &
nginx_pid=$!
poll_url="/multiv4/multigame/gametable.php"
for _ in $(seq 100); do
    curl -sf --cacert "$work/server/server.crt" -o /dev/null -X POST --data-binary @"$work/load/poll.form" \
        "https://127.0.0.1:$nginx_port$poll_url" && break
    sleep 0.1
done
curl -sf --cacert "$work/server/server.crt" -o "$work/nginx-reply" -X POST --data-binary @"$work/load/poll.form" \
    "https://127.0.0.1:$nginx_port$poll_url" || { echo "part: nginx did not start" >&2; cat "$work/nginx/stderr" >&2; exit 1; }
cmp -s "$work/nginx-reply" "$work/load/poll.reply" || { echo "part: nginx serves another body" >&2; exit 1; }

# --- loads ----------------------------------------------------------------------------------
# The RESULT line wrk's done() hook prints, as "name=value" words.
result_of() { grep '^RESULT' | sed 's/^RESULT //'; }
field() { tr ' ' '\n' | sed -n "s/^$1=//p"; }

poll() {  # PORT CONNECTIONS
    local t
    t="$(generator_threads_for "$2")"
    TORVA_BENCH_POLL_FORM="$work/load/poll.form" wrk -t "$t" -c "$2" -d "${seconds}s" --timeout 10s \
        -s "$scripts/poll.lua" "https://127.0.0.1:$1" | result_of
}

step() {  # PORT CONNECTIONS FIRST_GAME [static]
    local t
    t="$(generator_threads_for "$2")"
    wrk -t "$t" -c "$2" -d "${step_seconds}s" --timeout 10s -s "$scripts/step.lua" "https://127.0.0.1:$1" \
        -- "$work/load/steps.txt" "$3" $(($2 / t + spares)) ${4:-} | result_of
}

state_bytes="$(wc -c <"$work/load/poll.reply")"
for c in "${connections[@]}"; do
    torva="$(poll "$port" "$c")"
    static="$(poll "$nginx_port" "$c")"
    notes=""
    # A refusal is a few bytes: replies much shorter than the state mean the polls were refused.
    bytes="$(field bytes_per_reply <<<"$torva")"
    [ "${bytes%.*}" -lt $((state_bytes / 2)) ] && notes="replies-not-states"
    [ "$(field failed <<<"$torva")" != 0 ] && notes="$notes failed=$(field failed <<<"$torva")"
    printf '%s\ttable poll\t%s\t%s\t%s\t%s\n' "$backend" "$c" "$(field rate <<<"$torva")" \
        "$(field rate <<<"$static")" "${notes:--}" >>"$results"
done

first=0
for c in "${connections[@]}"; do
    torva="$(step "$port" "$c" "$first")"
    static="$(step "$nginx_port" "$c" "$first" static)"
    t="$(generator_threads_for "$c")"
    first=$((first + t * (c / t + spares)))
    notes="refused=$(field refused <<<"$torva")"
    [ -n "${synchronous:-}" ] && notes="$notes synchronous_commit=$synchronous"
    [ "$(field other <<<"$torva")" != 0 ] && notes="$notes other=$(field other <<<"$torva")"
    printf '%s\taccepted step\t%s\t%s\t%s\t%s\n' "$backend" "$c" "$(field rate <<<"$torva")" \
        "$(field rate <<<"$static")" "$notes" >>"$results"
done
