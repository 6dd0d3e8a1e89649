#!/usr/bin/env bash
# Demo checks started at once each get an X server of their own: their own
# display, frame buffer and cookie, and the server ends with the check,
# whether it passes, fails or is stopped.
set -euo pipefail
src=${QEL_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A check that notes what it finds in its X server, says so through a
# pipe, and then ends with status $STUB_STATUS or, for "stop", waits to be
# stopped.
cat >"$tmp/stub.sh" <<'STUB'
set -euo pipefail
cd "$STUB_SRC"
. scripts/demo-setup.sh
demo_begin --check
out=$STUB_OUT
{
  echo "display=$DISPLAY"
  echo "fbdir=$QEL_DEMO_FBDIR"
  echo "screen=$([ -s "$QEL_DEMO_FBDIR/Xvfb_screen0" ] && echo yes || echo no)"
  echo "server=$(pgrep -f -- "-auth $XAUTHORITY" | head -n 1)"
  echo "cookie=$(xdpyinfo >/dev/null 2>&1 && echo accepted || echo refused)"
  echo "none=$(XAUTHORITY=/dev/null xdpyinfo >/dev/null 2>&1 && echo accepted || echo refused)"
  echo "wm=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -c 'window id')"
} >"$out.facts"
echo ready >"$out.pipe"
if [ "$STUB_STATUS" = stop ]; then exec sleep 600; fi
exit "$STUB_STATUS"
STUB

# Each case: a name, what the check does, and the status its script ends with.
cases=("passes 0 0" "fails 7 7" "stopped stop 143")
declare -A pid
for c in "${cases[@]}"; do
  read -r name how _ <<<"$c"
  mkfifo "$tmp/$name.pipe"
  STUB_SRC=$src STUB_OUT=$tmp/$name STUB_STATUS=$how bash "$tmp/stub.sh" >"$tmp/$name.log" 2>&1 &
  pid[$name]=$!
done
for c in "${cases[@]}"; do
  read -r name _ _ <<<"$c"
  # Opened for reading and writing, so that a check that never writes
  # does not block the open.
  read -r -t 60 _ <>"$tmp/$name.pipe" || fail "$name: no word from the check ($(cat "$tmp/$name.log"))"
done
kill -TERM "${pid[stopped]}"

declare -A seen_display seen_fbdir
for c in "${cases[@]}"; do
  read -r name _ expected <<<"$c"
  status=0
  wait "${pid[$name]}" || status=$?
  [ "$status" = "$expected" ] || fail "$name: status $status, not $expected ($(cat "$tmp/$name.log"))"
  [ -s "$tmp/$name.facts" ] || { fail "$name: no facts"; continue; }
  declare -A f=()
  while IFS='=' read -r k v; do f[$k]=$v; done <"$tmp/$name.facts"
  [ -z "${seen_display[${f[display]}]:-}" ] || fail "$name: display ${f[display]} also had ${seen_display[${f[display]}]}"
  [ -z "${seen_fbdir[${f[fbdir]}]:-}" ] || fail "$name: frame buffer ${f[fbdir]} also had ${seen_fbdir[${f[fbdir]}]}"
  seen_display[${f[display]}]=$name
  seen_fbdir[${f[fbdir]}]=$name
  [ "${f[screen]}" = yes ] || fail "$name: no frame buffer in ${f[fbdir]}"
  [ "${f[cookie]}" = accepted ] || fail "$name: the server refuses the check's cookie"
  [ "${f[none]}" = refused ] || fail "$name: the server lets in a client without its cookie"
  [ "${f[wm]}" = 1 ] || fail "$name: no window manager"
  [ -n "${f[server]}" ] || fail "$name: no X server process found"
  # An ended process not yet reaped by its parent has ended too.
  if [ -n "${f[server]}" ] && ps -o stat= -p "${f[server]}" | grep -q '^[^Z]'; then
    fail "$name: the X server ${f[server]} runs on after the check"
  fi
  [ ! -e "${f[fbdir]}" ] || fail "$name: ${f[fbdir]} is left behind"
  echo "$name: ${f[display]}, ${f[fbdir]}, status $status"
done
[ $failures = 0 ]
