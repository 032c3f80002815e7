#!/usr/bin/env bash
# The server load benchmark (not part of the tests): table polls per second over TLS with
# keep-alive at 1, 64 and 512 connections, and accepted steps per second, on SQLite and on
# PostgreSQL; each measured in the same run next to nginx serving the same replies as static files
# over TLS, with the same load generator (wrk). Everything listens on 127.0.0.1 only, and
# everything started is stopped at the end. Prints one table.
#   bash bench/server/run.sh
# Settings (environment): see bench/server/part.sh; TORVA_BENCH_POSTGRES_DURABLE=1 (see below).
set -euo pipefail
cd "$(dirname "$0")/../.."

# The load generator and the static server: Debian packages, installed when missing.
install_missing() {
    local missing=() package
    for package in nginx wrk curl python3; do
        command -v "$package" >/dev/null 2>&1 || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local as_root=()
    [ "$(id -u)" -ne 0 ] && as_root=(sudo)
    echo "Installing: ${missing[*]}"
    # The package would start its own nginx on port 80: keep services from starting meanwhile.
    local policy=/usr/sbin/policy-rc.d placed=0
    if [ ! -e "$policy" ]; then
        printf '#!/bin/sh\nexit 101\n' | "${as_root[@]}" tee "$policy" >/dev/null
        "${as_root[@]}" chmod 755 "$policy"
        placed=1
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${as_root[@]}" apt-get update -q
    "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
    [ "$placed" -eq 1 ] && "${as_root[@]}" rm -f "$policy"
    return 0
}

PATH="$PATH:/usr/sbin"
bash scripts/install-deps.sh
install_missing

jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
cmake --preset release >/dev/null
cmake --build build/release --target torva-server torva_server_load_setup -j "$jobs" >/dev/null

results="$(mktemp /tmp/torva-bench-results.XXXXXX)"
trap 'rm -f "$results"' EXIT

echo "load before: $(uptime)"
bash bench/server/part.sh sqlite "$results"
# The test cluster neither syncs nor waits for its log: for the benchmark's steps to be durable as
# SQLite's are, TORVA_BENCH_POSTGRES_DURABLE=1 runs it with both on.
if [ "${TORVA_BENCH_POSTGRES_DURABLE:-0}" = 1 ]; then
    export TORVA_POSTGRES_OPTIONS="-c fsync=on -c synchronous_commit=on -c full_page_writes=on"
fi
bash scripts/with-postgres.sh bash bench/server/part.sh postgres "$results"
echo "load after:  $(uptime)"

{
    printf 'back end\tload\tconnections\ttorva-server req/s\tnginx req/s\tratio\tnotes\n'
    awk -F'\t' '{ ratio = $5 > 0 ? $4 / $5 : 0; printf "%s\t%s\t%s\t%.0f\t%.0f\t%.2f\t%s\n", $1, $2, $3, $4, $5, ratio, $6 }' "$results"
} | column -t -s $'\t'
