#!/usr/bin/env bash
# scripts/play-online.sh as a person runs it, with the game a short headless run, in a throw-away
# data home: the server folder is made once and reused, the server answers, the two robot seats
# sign in as guests, the game starts on the folder's client.conf, and nothing the script started
# outlives it; a port already taken is refused with a clear message and the other program is left
# alone.
# Usage: play-online-test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir="$1"
build_dir="$2"
script="$source_dir/scripts/play-online.sh"

work="$(mktemp -d "${TMPDIR:-/tmp}/torva-play-online.XXXXXX")"
other_pid=""
finish() {
    if [ -n "$other_pid" ]; then
        kill -TERM "$other_pid" 2>/dev/null
        wait "$other_pid" 2>/dev/null
    fi
    rm -rf -- "$work"
}
trap finish EXIT
[ -z "${KEEP:-}" ] || trap - EXIT

failures=0
fail() {
    printf 'FAILED: %s\n' "$*"
    failures=$((failures + 1))
}
check() {
    local what="$1"
    shift
    "$@" || fail "$what"
}
has() { grep -qF -- "$2" "$1"; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# The data home is the test's own, and so is the home: nothing of the person's is touched.
export XDG_DATA_HOME="$work/data"
export HOME="$work/home"
unset DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME"
data="$XDG_DATA_HOME/torva"
# A port of its own: the same test may run in another build on this machine at the same time.
port=$((20000 + RANDOM % 40000))
server_dir="$data/server"

# Runs the script from another folder, as a fresh clone would be run; its exit status.
run_script() {
    local out="$1"
    shift
    (cd "$work" && bash "$script" --build-dir "$build_dir" --port "$port" "$@") >"$out" 2>&1
}

# The PIDs the script said it started, one per line.
started_pids() {
    sed -n 's/.*pid \([0-9][0-9]*\).*/\1/p' "$1"
}

# Every check of one whole run that ended with the game.
check_run() {
    local out="$1" folder_note="$2" pids
    check "the output says the server folder was $folder_note" has "$out" "$server_dir ($folder_note"
    check "the server folder holds its settings" test -f "$server_dir/torva-server.conf"
    check "the server folder holds the game's settings" test -f "$server_dir/client.conf"
    check "the output names the server's log" has "$out" "log $server_dir/server.log"
    check "the output names the robots' log" has "$out" "log $server_dir/robots.log"
    check "the server answered a request over TLS" has "$server_dir/server.log" "cabinet.php"
    check "the robots signed in as guests" \
        has "$server_dir/robots.log" "Robot1, Robot2 signed in as guests"
    local guests
    guests="$(grep -c "loginfree.php" "$server_dir/server.log")"
    [ "$guests" -ge 2 ] || fail "the server saw $guests guest sign-ins, not two"
    check "the game read the server's client.conf" \
        has "$data/torva.log" "online settings from $server_dir/client.conf"
    check "the robots were stopped and stopped cleanly" has "$server_dir/robots.log" "stopped after"
    check "the server was stopped and stopped cleanly" has "$server_dir/server.log" "stopping on SIGTERM"
    pids="$(started_pids "$out")"
    [ "$(printf '%s\n' "$pids" | grep -c .)" -eq 3 ] || fail "the output names three PIDs: $pids"
    for pid in $pids; do
        check "process $pid the script started is gone" gone "$pid"
    done
}

# The first run makes the folder.
if ! run_script "$work/first.out" --headless --frames 300; then
    fail "the first run failed"
fi
cat "$work/first.out"
check_run "$work/first.out" "made now"
conf_before="$(sha256sum <"$server_dir/torva-server.conf")"
rm -f "$data/torva.log"

# The second run reuses it as it is: the same settings and access code.
if ! run_script "$work/second.out" --headless --frames 300; then
    fail "the second run failed"
fi
cat "$work/second.out"
check_run "$work/second.out" "in use since an earlier run"
[ "$(sha256sum <"$server_dir/torva-server.conf")" = "$conf_before" ] ||
    fail "the second run changed the server's settings"

# Stopped from outside while the game still runs (as by Ctrl-C or a closed terminal): the game,
# the robots and the server go with it.
(cd "$work" && exec bash "$script" --build-dir "$build_dir" --port "$port" --headless \
    --frames 100000000) >"$work/stopped.out" 2>&1 &
script_pid=$!
for ((i = 0; i < 600; i++)); do
    grep -q "game  *pid" "$work/stopped.out" && break
    sleep 0.1
done
sleep 1
kill -TERM "$script_pid"
wait "$script_pid"
stopped_status=$?
cat "$work/stopped.out"
[ "$stopped_status" -eq 143 ] || fail "the stopped script exited with $stopped_status, not 143"
pids="$(started_pids "$work/stopped.out")"
[ "$(printf '%s\n' "$pids" | grep -c .)" -eq 3 ] || fail "the stopped run names three PIDs: $pids"
for pid in $pids; do
    check "process $pid of the stopped run is gone" gone "$pid"
done

# The folder's port is taken by another program: a clear refusal, and that program lives on.
"$build_dir/server/torva-server" run "$server_dir" 2>"$work/other.log" &
other_pid=$!
for ((i = 0; i < 300; i++)); do
    grep -q "serving on" "$work/other.log" && break
    sleep 0.1
done
check "the other server serves" has "$work/other.log" "serving on"
if run_script "$work/taken.out" --headless --frames 300; then
    fail "the run on a taken port succeeded"
fi
cat "$work/taken.out"
check "a taken port is named" has "$work/taken.out" "is taken by another program"
check "the program on the port is left alone" kill -0 "$other_pid"
check "no robots were started on a taken port" test "$(started_pids "$work/taken.out")" = ""

if [ "$failures" -gt 0 ]; then
    printf '%d checks failed\n' "$failures"
    exit 1
fi
printf 'all checks passed\n'
