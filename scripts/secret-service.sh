#!/usr/bin/env bash
# Runs a command with a Secret Service of its own (a private session bus and a keyring daemon
# unlocked with a throwaway password), with a bare private session bus, or with no bus at all, in
# a throwaway home each time, so a credential test never reaches the person's keyring.
#   bash scripts/secret-service.sh keyring|bus|none COMMAND [ARGUMENTS...]
set -euo pipefail

mode="${1:-}"
shift || true
if [ $# -eq 0 ] || { [ "$mode" != keyring ] && [ "$mode" != bus ] && [ "$mode" != none ]; }; then
    echo "usage: $0 keyring|bus|none COMMAND [ARGUMENTS...]" >&2
    exit 2
fi

home="$(mktemp -d "${TMPDIR:-/tmp}/torva-keyring.XXXXXX")"
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL
export TORVA_TEST_SECRET_SERVICE="$mode"

status=0
if [ "$mode" = keyring ]; then
    for tool in dbus-run-session gnome-keyring-daemon; do
        command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
    done
    # The daemon answers on the private bus and ends with it.
    dbus-run-session -- sh -c \
        'printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$@"' \
        sh "$@" || status=$?
elif [ "$mode" = bus ]; then
    dbus-run-session -- "$@" || status=$?
else
    "$@" || status=$?
fi
exit "$status"
