# Sourced by the demo scripts when they run in an X server of their own:
# starts openbox there, as a user's desktop has a window manager (window
# frames, placement, activation), and waits until it manages the screen.
# It ends with the X server. Uses wait_for of demo-setup.sh.
start_window_manager() {
  command -v openbox >/dev/null || { echo "openbox is not installed (scripts/install-deps.sh)" >&2; return 1; }
  local out wm
  out=$(mktemp)
  openbox --sm-disable >"$out" 2>&1 &
  wm=$!
  # A loaded machine with two cores can take seconds to bring it up; its
  # end stops the wait as well.
  if wait_for "openbox to manage the screen" 30 window_manager_up_or_ended $wm && window_manager_up; then
    rm -f "$out"
    return 0
  fi
  echo "the window manager did not start on $DISPLAY" >&2
  cat "$out" >&2
  rm -f "$out"
  return 1
}

# Whether a window manager manages the screen.
window_manager_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# ... or process $1, the one started, has ended.
window_manager_up_or_ended() { window_manager_up || ! kill -0 "$1" 2>/dev/null; }
