#!/usr/bin/env bash
# Runs the whole suite inside a private D-Bus session with its own unlocked secret store,
# so tests use a real Secret Service and never the user's own keyring.
set -euo pipefail
build_dir=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here/$build_dir"
export ORVANTA_CTEST_JOBS=${ORVANTA_CTEST_JOBS:-$(nproc)}
exec dbus-run-session -- sh -c '
  export HOME=$(mktemp -d)
  export XDG_DATA_HOME="$HOME/.local/share" XDG_RUNTIME_DIR="$HOME/run"
  mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  printf %s ci | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  status=0
  ctest --output-on-failure -j "$ORVANTA_CTEST_JOBS" || status=$?
  rm -rf "$HOME"
  exit $status'
