#!/usr/bin/env bash
# Takes docs/trust-sheet.png: the sheet Orvanta shows for the demo server's certificate
# before it is trusted, under Xvfb.
set -euo pipefail
build_dir=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$here/docs"
exec xvfb-run -a -s "-screen 0 1280x800x24" \
  "$here/scripts/demo.sh" "$build_dir" --trust-screenshot "$here/docs/trust-sheet.png"
