#!/usr/bin/env bash
# Refreshes the README's picture of Halvorn on the demo: runs the demo check
# (scripts/run-demo.sh --check) and keeps its first screenshot, the bar and
# the project explorer with the values of the first simulated inverter, cut
# below the explorer. The picture goes to docs/halvorn-demo.png, or to the
# file QEL_README_PICTURE names (CI keeps it outside the checkout).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${QEL_README_PICTURE:-docs/halvorn-demo.png}
bash scripts/run-demo.sh --check
. scripts/screenshot.sh
xwd_to_png "${QEL_BUILD_DIR:-build}/demo/screen.xwd" "$out" trim
echo "Picture: $out"
