#!/usr/bin/env bash
# Refreshes docs/halvorn-demo.png, the README's picture of Halvorn on the
# demo: runs the demo check (scripts/run-demo.sh --check) and keeps its
# first screenshot, the bar and the project explorer with the values of the
# first simulated inverter, cut below the explorer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/run-demo.sh --check
. scripts/screenshot.sh
xwd_to_png "${QEL_BUILD_DIR:-build}/demo/screen.xwd" docs/halvorn-demo.png trim
echo "Picture: docs/halvorn-demo.png"
