#!/usr/bin/env bash
# Takes docs/screenshot.png: the main window connected to the demo server, under Xvfb.
set -euo pipefail
build_dir=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$here/docs"
exec xvfb-run -a -s "-screen 0 1280x800x24" \
  "$here/scripts/demo.sh" "$build_dir" --screenshot "$here/docs/screenshot.png"
