# Sourced by the demo scripts when they run in an X server of their own:
# starts openbox there, as a user's desktop has a window manager (window
# frames, placement, activation), and waits until it manages the screen.
# It ends with the X server.
start_window_manager() {
  command -v openbox >/dev/null || { echo "openbox is not installed (scripts/install-deps.sh)" >&2; return 1; }
  local out wm
  out=$(mktemp)
  openbox --sm-disable >"$out" 2>&1 &
  wm=$!
  # A loaded machine with two cores can take seconds to bring it up.
  for _ in $(seq 300); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      rm -f "$out"
      return 0
    fi
    kill -0 $wm 2>/dev/null || break
    sleep 0.1
  done
  echo "the window manager did not start on $DISPLAY" >&2
  cat "$out" >&2
  rm -f "$out"
  return 1
}
