#!/usr/bin/env bash
# The robot-player load benchmark (not part of the tests): K players, one kept-alive TLS connection
# each, poll their game's table once a second and move every few seconds in K/3 games of 3 seats,
# replaying whole games recorded from robot seats playing by the rules, against a fresh
# torva-server on 127.0.0.1. Finds the largest K held (99th-percentile poll under 100 ms, no step
# refused, no request lost) on SQLite, on PostgreSQL, and with two server processes on one
# PostgreSQL database; prints one table. Everything started is stopped, everything made removed.
#   bash bench/server/load.sh
# Settings (environment):
#   TORVA_LOAD_BACKENDS      which runs (default "sqlite postgres postgres2")
#   TORVA_LOAD_SECONDS       measured seconds per point (default 10), after
#   TORVA_LOAD_RAMP          seconds of settling once the players are connected (default 5)
#   TORVA_LOAD_START         K of the first point, per server process (default 1250); K doubles
#                            while it holds, then TORVA_LOAD_BISECT (default 3) bisections
#   TORVA_LOAD_MAX           the largest K per server process (default: the descriptor limit
#                            less a margin, since each player holds one connection)
#   TORVA_LOAD_STEP_SECONDS  seconds between two steps of one game (default 3)
#   TORVA_LOAD_GAMES         whole games recorded to replay (default 3)
#   TORVA_LOAD_SERVER_THREADS the server's I/O threads (default 4)
#   TORVA_LOAD_HANDLER_THREADS its handler threads (default -1: the server chooses)
#   TORVA_LOAD_THREADS       threads per generator process (default 4)
#   TORVA_LOAD_CONNECT_RATE  new players a second while K grows (default 2000)
#   TORVA_LOAD_PIN           1 (default): servers on the first half of the CPUs, the generator on
#                            the rest (taskset); 0: no pinning
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/install-deps.sh >/dev/null
command -v taskset >/dev/null || { echo "load: taskset (util-linux) is needed" >&2; exit 1; }
cmake --preset release >/dev/null
cmake --build build/release --target torva-server torva_load_driver -j 4 >/dev/null

# One connection per player: the generator and the servers need every descriptor they may have.
ulimit -n "$(ulimit -Hn)"

results="$(mktemp /tmp/torva-load-results.XXXXXX)"
trap 'rm -f "$results"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

echo "load before: $(uptime)"
for run in ${TORVA_LOAD_BACKENDS:-sqlite postgres postgres2}; do
    case "$run" in
        sqlite) bash bench/server/load-part.sh sqlite 1 "$results" ;;
        postgres) bash scripts/with-postgres.sh bash bench/server/load-part.sh postgres 1 "$results" ;;
        postgres2) bash scripts/with-postgres.sh bash bench/server/load-part.sh postgres 2 "$results" ;;
        *) echo "load: unknown run $run" >&2; exit 2 ;;
    esac
done
echo "load after:  $(uptime)"

{
    printf 'back end\tprocesses\tK held\tp50 poll ms\tp99 poll ms\tpolls/s\tsteps/s\trefused\tgenerator CPU (cores)\tserver CPU (cores)\tPostgreSQL CPU (cores)\tlimited by\n'
    sed 's/^RESULT\t//' "$results"
} | column -t -s $'\t'
