#!/usr/bin/env bash
# Online play on this machine, in one command: a game server of your own (its folder made once in
# the game's data folder), two robot seats waiting for a game, and the game pointed at the server.
# Closing the game stops the server and the robots; so do Ctrl-C and any failure on the way.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
    cat <<'EOF'
Usage: bash scripts/play-online.sh [--build-dir DIR] [--port P] [game options]

Builds what is missing (as scripts/play.sh does), makes a server folder once in the game's data
folder (<data>/server, by torva-server init), serves it on loopback, starts two robot seats that
wait for a game someone makes (torva-sim --wait-for-games) and starts the game pointed at the
server. Make a game for 3 players under Online: the robots take the other seats. Closing the game
stops the server and the robots. Delete <data>/server to start afresh.

  --build-dir DIR   use the programs already built in DIR (a build/<preset> folder) instead of
                    building build/release
  --port P          the port of a new server folder (default 8443, or a free one when that
                    is taken); a folder made before keeps its own
  --help            this text

Other options go to the game (see its --help); --data DIR moves the data folder, and with it the
server folder.
EOF
}

say() { printf '%s\n' "$*"; }
die() {
    printf 'play-online: %s\n' "$*" >&2
    exit 1
}

build_dir=""
wanted_port=""
game_args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --build-dir)
            [ $# -ge 2 ] || die "--build-dir needs a folder"
            build_dir="$2"
            shift 2
            ;;
        --build-dir=*)
            build_dir="${1#--build-dir=}"
            shift
            ;;
        --port)
            [ $# -ge 2 ] || die "--port needs a number"
            wanted_port="$2"
            shift 2
            ;;
        --port=*)
            wanted_port="${1#--port=}"
            shift
            ;;
        -h | --help)
            usage
            exit 0
            ;;
        --online | --online=*)
            die "the game is pointed at this script's own server: leave out --online"
            ;;
        *)
            game_args+=("$1")
            shift
            ;;
    esac
done

if [ -n "$wanted_port" ]; then
    [[ "$wanted_port" =~ ^[0-9]{1,5}$ ]] && [ "$wanted_port" -ge 1 ] && [ "$wanted_port" -le 65535 ] ||
        die "--port needs a number from 1 to 65535"
fi

# The game's data folder, found as the game finds it: --data, else $XDG_DATA_HOME/torva when that
# is an absolute path, else ~/.local/share/torva, else .torva here.
data=""
for ((i = 0; i < ${#game_args[@]}; i++)); do
    if [ "${game_args[i]}" = "--data" ] && [ $((i + 1)) -lt ${#game_args[@]} ]; then
        data="${game_args[i + 1]}"
    fi
done
if [ -z "$data" ]; then
    if [[ "${XDG_DATA_HOME:-}" == /* ]]; then
        data="$XDG_DATA_HOME/torva"
    elif [ -n "${HOME:-}" ]; then
        data="$HOME/.local/share/torva"
    else
        data="$PWD/.torva"
    fi
fi
data="$(realpath -ms -- "$data")"
server_dir="$data/server"

bash "$root/scripts/install-deps.sh"
if [ -z "$build_dir" ]; then
    (
        cd "$root"
        cmake --preset release >/dev/null
        cmake --build --preset release --target torva torva-server torva-sim -j "$(nproc)"
    )
    build_dir="$root/build/release"
fi
build_dir="$(realpath -ms -- "$build_dir")"
game_bin="$build_dir/app/torva"
server_bin="$build_dir/server/torva-server"
sim_bin="$build_dir/tools/torva-sim"
for bin in "$game_bin" "$server_bin" "$sim_bin"; do
    [ -x "$bin" ] || die "$bin is missing: build it first, or leave out --build-dir"
done

# Something answers on the port of this address: it is taken.
port_taken() {
    timeout 2 bash -c 'exec 3<>"/dev/tcp/$0/$1"' "$1" "$2" 2>/dev/null
}

# The usual port when it is free, else a free one from the high range.
free_port() {
    local port=8443 tries=0
    while port_taken 127.0.0.1 "$port"; do
        tries=$((tries + 1))
        [ "$tries" -le 50 ] || die "found no free port on 127.0.0.1"
        port=$((20000 + RANDOM % 40000))
    done
    printf '%s\n' "$port"
}

# The value of "name = value" in a settings file.
setting() {
    sed -n "s/^$2[[:space:]]*=[[:space:]]*//p" "$1" | tail -n 1
}

made="in use since an earlier run"
if [ ! -f "$server_dir/torva-server.conf" ]; then
    if [ -e "$server_dir" ] && [ -n "$(ls -A -- "$server_dir" 2>/dev/null)" ]; then
        die "$server_dir holds no torva-server.conf: move it away or delete it"
    fi
    mkdir -p -- "$data"
    # Its report names the access code: it stays in the folder, not on the terminal.
    "$server_bin" init "$server_dir" --port "${wanted_port:-$(free_port)}" >/dev/null
    made="made now"
fi
client_conf="$server_dir/client.conf"
[ -f "$client_conf" ] || die "$client_conf is missing: delete $server_dir to make it anew"
port="$(setting "$server_dir/torva-server.conf" port)"
host="$(setting "$client_conf" host)"
ca_file="$(setting "$client_conf" ca_file)"
[ -n "$port" ] && [ -n "$host" ] && [ -n "$ca_file" ] ||
    die "$server_dir has unreadable settings: delete it to make it anew"
if [ -n "$wanted_port" ] && [ "$wanted_port" != "$port" ]; then
    die "$server_dir serves on port $port: leave out --port, or delete the folder to change it"
fi
if port_taken 127.0.0.1 "$port"; then
    die "port $port of $server_dir is taken by another program (another play-online.sh?):" \
        "stop it, or delete $server_dir to make a new server folder on a free port"
fi

game_pid=""
robots_pid=""
server_pid=""

# Alive and not yet a zombie waiting to be reaped.
alive() {
    local state=""
    [ -r "/proc/$1/stat" ] || return 1
    read -r _ _ state _ <"/proc/$1/stat" || return 1
    [ "$state" != "Z" ]
}

# SIGTERM, up to ten seconds to finish, then SIGKILL; reaped either way.
stop() {
    local pid="$1" waited=0
    [ -n "$pid" ] || return 0
    if alive "$pid"; then
        kill -TERM "$pid" 2>/dev/null || true
        while alive "$pid" && [ "$waited" -lt 100 ]; do
            sleep 0.1
            waited=$((waited + 1))
        done
        if alive "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
    fi
    wait "$pid" 2>/dev/null || true
}

# The game first, then the robots (their sign-out needs the server), then the server.
cleanup() {
    # A second Ctrl-C must not leave them running half-stopped.
    trap '' INT TERM HUP
    trap - EXIT
    stop "$game_pid"
    stop "$robots_pid"
    stop "$server_pid"
    [ -z "$server_pid" ] || say "Stopped the robot seats and the server."
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

log_tail() {
    tail -n 15 -- "$1" | sed 's/^/  /' >&2
}

server_log="$server_dir/server.log"
"$server_bin" run "$server_dir" >"$server_log" 2>&1 &
server_pid=$!
# A real request over TLS, checked against the folder's own certificate: any HTTP reply will do.
answered=""
for ((i = 0; i < 300; i++)); do
    code="$(curl -s -o /dev/null -w '%{http_code}' --max-time 2 --cacert "$ca_file" \
        "$host/multiv4/multilogin/cabinet.php" || true)"
    if [ -n "$code" ] && [ "$code" != "000" ]; then
        answered=1
        break
    fi
    alive "$server_pid" || {
        say "torva-server stopped at once; its log ends:" >&2
        log_tail "$server_log"
        exit 1
    }
    sleep 0.1
done
if [ -z "$answered" ]; then
    say "torva-server did not answer on $host within 30 seconds; its log ends:" >&2
    log_tail "$server_log"
    exit 1
fi

robots_log="$server_dir/robots.log"
"$sim_bin" --online "$client_conf" --seats 2 --wait-for-games >"$robots_log" 2>&1 &
robots_pid=$!
ready=""
for ((i = 0; i < 600; i++)); do
    if grep -q "signed in as guests" -- "$robots_log"; then
        ready=1
        break
    fi
    alive "$robots_pid" || break
    sleep 0.1
done
if [ -z "$ready" ]; then
    say "the robot seats did not sign in on $host; their log ends:" >&2
    log_tail "$robots_log"
    exit 1
fi

say "Online play on this machine:"
say "  server folder  $server_dir ($made; delete it to start afresh)"
say "  torva-server   pid $server_pid, serving $host, log $server_log"
say "  robot seats    pid $robots_pid, 2 waiting for a game, log $robots_log"
"$game_bin" "${game_args[@]}" --online "$client_conf" &
game_pid=$!
say "  game           pid $game_pid, --online $client_conf"
say "Make a game for 3 players under Online: the robots take the other two seats."
say "Closing the game stops the robots and the server."
status=0
wait "$game_pid" || status=$?
game_pid=""
exit "$status"
