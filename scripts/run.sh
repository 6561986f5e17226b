#!/usr/bin/env bash
# Starts Orvanta from a build directory on the user's own desktop session.
set -euo pipefail
build_dir=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
app="$here/$build_dir/orvanta"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display: Orvanta needs a graphical session (DISPLAY or WAYLAND_DISPLAY)." >&2
  exit 1
fi
if [[ ! -x "$app" ]]; then
  echo "$app is missing; run 'make build' first." >&2
  exit 1
fi

# Passwords live in the Secret Service; say so up front when nobody provides it.
if ! timeout 10 dbus-send --session --print-reply --dest=org.freedesktop.secrets \
      /org/freedesktop/secrets org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1; then
  echo "No secret service answers on the session bus: passwords will not be saved." >&2
fi

exec "$app"
