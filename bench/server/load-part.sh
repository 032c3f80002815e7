#!/usr/bin/env bash
# One run of the robot-player load (load.sh calls it): PROCESSES fresh torva-server processes on
# one database (SQLite: one process only), all from one folder so they share the access code and
# the certificate, each on a port of its own; records the robot games on the first, then searches
# K with torva_load_driver. Appends the result line to RESULTS.
#   bash bench/server/load-part.sh sqlite|postgres PROCESSES RESULTS
# For postgres, TORVA_TEST_POSTGRES names a throw-away server (scripts/with-postgres.sh).
set -euo pipefail

backend="$1"
processes="$2"
results="$3"
cd "$(dirname "$0")/../.."
bin="$PWD/build/release"

work="$(mktemp -d /tmp/torva-load.XXXXXX)"
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
trap 'exit 141' PIPE

# Servers on the first half of the CPUs, the generator on the other half.
cpus=$(nproc)
half=$((cpus / 2))
server_cpus=()
generator_cpus=()
if [ "${TORVA_LOAD_PIN:-1}" = 1 ] && [ "$cpus" -ge 2 ]; then
    server_cpus=(taskset -c "0-$((half - 1))")
    generator_cpus=(taskset -c "$half-$((cpus - 1))")
fi

limit="$(ulimit -n)"
per_process="${TORVA_LOAD_MAX:-$(((limit - 200) / 3 * 3))}"

"$bin/server/torva-server" init "$work/server" --port 0 >/dev/null
settings="$work/server/torva-server.conf"
# The players of games the search sets aside for a while must not count as having left.
sed -i -e "s/^threads = .*/threads = ${TORVA_LOAD_SERVER_THREADS:-4}/" \
    -e "s/^handler_threads = .*/handler_threads = ${TORVA_LOAD_HANDLER_THREADS:--1}/" \
    -e 's/^left_after = .*/left_after = 86400/' -e 's/^waiting_expiry = .*/waiting_expiry = 86400/' \
    "$settings"
database=()
database_pid=()
if [ "$backend" = postgres ]; then
    : "${TORVA_TEST_POSTGRES:?run under scripts/with-postgres.sh}"
    psql -q "$TORVA_TEST_POSTGRES" -c "CREATE DATABASE torva_load" >/dev/null
    database=(--db "${TORVA_TEST_POSTGRES%/*}/torva_load")
    # PostgreSQL is the servers' side too: its main process, and so every backend it starts
    # from now on, and its helpers run on the servers' CPUs; their CPU time is counted apart.
    data_dir="$(psql -Atq "$TORVA_TEST_POSTGRES" -c "SHOW data_directory")"
    postmaster="$(head -n 1 "$data_dir/postmaster.pid")"
    database_pid=(--database-pid "$postmaster")
    if [ ${#server_cpus[@]} -gt 0 ]; then
        for pid in "$postmaster" $(pgrep -P "$postmaster"); do
            taskset -a -p -c "0-$((half - 1))" "$pid" >/dev/null
        done
    fi
elif [ "$processes" != 1 ]; then
    echo "load: several processes need PostgreSQL" >&2
    exit 2
fi

urls=()
pid_args=()
for n in $(seq "$processes"); do
    log="$work/server-$n.log"
    # Every request is logged; only the other lines are kept (at 20,000 requests a second the
    # access lines would fill the disk).
    "${server_cpus[@]}" "$bin/server/torva-server" run "$work/server" "${database[@]}" --port 0 \
        2> >(grep --line-buffered -v -E '^[^ ]+ (GET|POST|HEAD) ' >"$log") &
    pids+=($!)
    pid_args+=(--pid "$!")
    port=""
    for _ in $(seq 100); do
        port="$(sed -n 's/.*serving on 127\.0\.0\.1:\([0-9]*\) (TLS).*/\1/p' "$log" | head -n 1)"
        [ -n "$port" ] && break
        kill -0 "${pids[-1]}" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$port" ] || { echo "load: torva-server did not start" >&2; cat "$log" >&2; exit 1; }
    urls+=(--url "https://127.0.0.1:$port")
done

label="$backend"
where="unpinned"
[ ${#server_cpus[@]} -gt 0 ] && where="servers on CPUs 0-$((half - 1)), generator on $half-$((cpus - 1))"
echo "$label, $processes process(es): at most $per_process players each (descriptors: $limit), $where; recording games" >&2
mkdir -p "$work/games"
timeout 300 "$bin/bench/torva_load_driver" record "${urls[1]}" "$work/server/server.crt" "$settings" \
    "$work/games" "${TORVA_LOAD_GAMES:-3}"

"${generator_cpus[@]}" "$bin/bench/torva_load_driver" run "${urls[@]}" "${pid_args[@]}" "${database_pid[@]}" \
    --ca "$work/server/server.crt" --settings "$settings" --scripts "$work/games" --label "$label" \
    --start $((${TORVA_LOAD_START:-1250} * processes)) --max $((per_process * processes)) \
    --bisect "${TORVA_LOAD_BISECT:-3}" --ramp "${TORVA_LOAD_RAMP:-5}" \
    --seconds "${TORVA_LOAD_SECONDS:-10}" --step-seconds "${TORVA_LOAD_STEP_SECONDS:-3}" \
    --connect-rate "${TORVA_LOAD_CONNECT_RATE:-2000}" --threads "${TORVA_LOAD_THREADS:-4}" |
    tee -a "$results"
for log in "$work"/server-*.log; do
    grep -v -e 'serving on' -e ' made with ' -e 'stopp' "$log" | head -n 5 | sed 's/^/  server: /' >&2 || true
done
