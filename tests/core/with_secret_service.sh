#!/bin/sh
# with_secret_service.sh DBUS_RUN_SESSION GNOME_KEYRING_DAEMON PROGRAM [ARGS...]
# Runs PROGRAM on a private session bus whose Secret Service is a keyring daemon with a fresh, unlocked
# keyring in a scratch home folder, removed afterwards.
set -eu
run_session=$1
keyring=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" XDG_RUNTIME_DIR="$scratch/run"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION
"$run_session" -- sh -c '
    printf "test" | "$0" --unlock --components=secrets >/dev/null
    exec "$@"
' "$keyring" "$@"
