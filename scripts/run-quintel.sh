#!/usr/bin/env bash
# Builds the tree and runs Quintel against the bundled inverter simulator.
#
# Everything goes into a folder of its own ($QEL_BUILD_DIR/quintel-demo):
# the settings store, the program folder of the install step, the lock
# folder and the simulator's link and request log. The simulator plays one
# inverter of type 21 at address 1 on a pseudo-terminal (DIN 66019 II,
# 9600 bit/s, answering only at that rate) and COM1 is mapped to it, so
# Quintel finds it with the installed settings. Quitting Quintel stops the
# simulator. Without a display it runs under Xvfb with the openbox window
# manager. QEL_DEMO_LANGUAGE chooses the program's language at the install
# step (0 English, the default; 1 German).
#
#   --check   CI: no user; waits until the simulator has served the Quintel
#             table (reads of 0x0E00.. and of its targets), keeps a screenshot and ends Quintel.
#             It always runs in an X server of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/demo-setup.sh
check_name="quintel check"
demo_begin "$@"
demo_build apps/quintel/quintel
demo_folder quintel-demo
demo_simulator ttyQUINTEL --din --addr 1 --config data/configs/type0021.json --baud 9600 --rate-only
echo "Simulator: one inverter of type 21 at address 1 on $link (COM1), 9600 bit/s"
demo_install

if [ "$check" = 0 ]; then
  "$build/apps/quintel/quintel"
  exit $?
fi

# ---- CI check
demo_start_app "$demo/quintel.out" "$build/apps/quintel/quintel"
# After the definitions (0x0E00..) the table's targets are polled, the
# control word 0x0301 among them.
wait_for "a read of the control word 0x0301 in the simulator's log" 60 log_has 'addr=1 .*par=0x0301' ||
  fail "the Quintel table was not polled"
log_has 'addr=1 .*par=0x0E4' || fail "the Quintel definitions were not read"
echo "Simulator log: the Quintel table of inverter 1 was read and polled"
# The picture shows the table with its values: Quintel's window painted,
# and polled once more after the first answers came.
read_lines=$(wc -l <"$log")
wait_for "another read of 0x0301 after the first answers" 30 log_has 'addr=1 .*par=0x0301' "$read_lines" ||
  fail "the Quintel table was polled only once"
quintel=$(wait_for "a window of Quintel" 30 find_window 'Quintel' NORMAL) || fail "no window of Quintel"
wait_painted "$quintel" 30 "$demo/screen.xwd" "Quintel's window \"$(xdotool getwindowname "$quintel")\"" ||
  fail "Quintel's window is not painted"
take_screenshot "$demo/screen.xwd"
echo "Screenshot: $demo/screen.xwd"
demo_kill_app
echo "Quintel ended"
