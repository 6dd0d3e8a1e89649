#!/usr/bin/env bash
# The demo checks' waits: wait_for ends as soon as its condition holds, and
# otherwise after its time-out or when the program of the check ends,
# naming what it waited for; holds_for ends at the first moment its
# condition fails, naming it.
set -euo pipefail
src=${QEL_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$src"
. scripts/demo-setup.sh
failures=0
problem() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A virtual clock: the waits' pauses ("sleep 0.1") advance it by their
# length at once, and bash's SECONDS with it; what is due by then (the
# commands in at[tenth of a second]) runs first. A condition changes at a
# given moment, and no case waits out real time.
tenths=0
declare -A at=()
sleep() {
  local whole=${1%.*} part=0 t
  [[ $1 == *.* ]] && part=${1#*.}
  tenths=$((tenths + 10 * whole + ${part:0:1}))
  for t in "${!at[@]}"; do
    if [ "$t" -le "$tenths" ]; then
      eval "${at[$t]}"
      unset "at[$t]"
    fi
  done
  SECONDS=$((tenths / 10))
}

# Runs a wait from virtual time 0, keeping its status in $status, its
# standard error in $said and its time in whole seconds in $took.
run() {
  tenths=0 SECONDS=0
  status=0
  "$@" 2>"$tmp/err" || status=$?
  said=$(cat "$tmp/err")
  took=$((tenths / 10))
}

# A condition that comes while it is waited on: the wait ends with it.
at[10]='touch "$tmp/came"'
run wait_for "the file" 20 test -e "$tmp/came"
[ "$status" = 0 ] && [ -z "$said" ] && [ "$tenths" = 10 ] ||
  problem "a condition that came: status $status after $tenths tenths of a second ($said)"

# One that never comes: status 1 after the time-out, saying what it waited for.
run wait_for "the moon" 1 false
[ "$status" = 1 ] && [ "$said" = "waited 1 s for the moon" ] && [ "$took" -ge 1 ] && [ "$took" -lt 5 ] ||
  problem "a condition that never came: status $status after $took s ($said)"

# The command's output is the wait's (a window id, say), once it holds.
out=$(wait_for "a word" 5 echo found) || problem "echo did not hold"
[ "$out" = found ] || problem "the waited command printed \"$out\""

# The program of the check ends: the wait ends with it, not at its time-out.
# (It ends when its pipe is written to: a signal could reach it before it
# runs the command, while it still has this script's exit trap.)
mkfifo "$tmp/end"
cat "$tmp/end" >/dev/null &
app=$! app_name=halvorn
at[10]='echo >"$tmp/end"; wait $app'
run wait_for "the bar" 60 false
[ "$status" = 1 ] && [ "$said" = "halvorn ended while waiting for the bar" ] && [ "$tenths" -le 11 ] ||
  problem "the program ended: status $status after $tenths tenths of a second ($said)"
# ... unless the wait is for its end.
run wait_for "halvorn to end" 60 app_ended
[ "$status" = 0 ] || problem "waiting for the program's end: status $status ($said)"
app=""

# A condition that holds throughout, and one that fails on the way.
run holds_for "the file" 1 test -e "$tmp/came"
[ "$status" = 0 ] && [ "$took" -ge 1 ] || problem "a condition that held: status $status after $took s ($said)"
at[10]='rm "$tmp/came"'
run holds_for "the file" 60 test -e "$tmp/came"
[ "$status" = 1 ] && [ "$said" = "this no longer held: the file" ] && [ "$tenths" = 10 ] ||
  problem "a condition that failed: status $status after $tenths tenths of a second ($said)"

# not inverts, log_has reads the simulator's log after a given line.
not false || problem "not false fails"
if not true; then problem "not true holds"; fi
log=$tmp/invsim.log
printf '%s\n' "addr=1 read par=0x0104" "addr=1 read par=0x0105" >"$log"
log_has 'par=0x0104$' || problem "log_has misses a line"
if log_has 'par=0x0104$' 1; then problem "log_has finds a line before the one to start after"; fi
log_has 'par=0x0105$' 1 || problem "log_has misses a line after the first"

[ $failures = 0 ]
