#!/usr/bin/env bash
# Takes docs/screenshot.png under Xvfb: the main window connected to the demo server, its
# transfer panel showing completed, failed, cancelled, running and waiting transfers.
set -euo pipefail
build_dir=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$here/docs"
exec xvfb-run -a -s "-screen 0 1280x800x24" \
  "$here/scripts/demo.sh" "$build_dir" --transfers-screenshot "$here/docs/screenshot.png"
