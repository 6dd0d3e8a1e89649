# Sourced by the demo scripts (run-demo.sh, run-quintel.sh): the set-up they
# share, from the X server to the installed program. Each script keeps its
# own simulator arguments, install options and checks. The functions work
# in the script's variables:
#   check      1 with --check (CI: no user), else 0
#   build      the build folder ($QEL_BUILD_DIR, default build)
#   demo       the demo's own folder, made fresh by demo_folder
#   link, log  the simulator's link and request log
#   sim, app   the simulator's and the program's process ids, ended on exit
#   check_name what the check's failures begin with (set by the script)
. scripts/screenshot.sh
. scripts/window-manager.sh

sim="" app="" app_name="" app_out=""

# ---- Waits. A check waits on what it means (a window, a title, the
# keyboard, a line of the simulator's log, a painted box) with a time-out,
# never for a fixed time: a loaded machine makes it slower, not wrong.

# Runs command $3... every tenth of a second until it succeeds, for at most
# $2 seconds. Status 1 when it never does, or when the program of the
# check ends first; standard error then names what was waited for ($1).
wait_for() {
  local what=$1 seconds=$2 end
  shift 2
  end=$((SECONDS + seconds))
  until "$@"; do
    if [ -n "$app" ] && ! kill -0 "$app" 2>/dev/null; then
      echo "$app_name ended while waiting for $what" >&2
      return 1
    fi
    if [ $SECONDS -gt $end ]; then
      echo "waited $seconds s for $what" >&2
      return 1
    fi
    sleep 0.1
  done
}

# Watches command $3... for $2 seconds; status 1, naming what was to hold
# ($1), as soon as it fails. For what must not happen: no event says that
# it did not, so this is a time.
holds_for() {
  local what=$1 end=$((SECONDS + $2))
  shift 2
  while [ $SECONDS -le $end ]; do
    "$@" || { echo "this no longer held: $what" >&2; return 1; }
    sleep 0.1
  done
}

# The opposite of command $@'s status, for the commands above.
not() { ! "$@"; }

# Whether the simulator's log has a line matching $1 after its first $2
# lines (default 0).
log_has() { tail -n +$((${2:-0} + 1)) "$log" 2>/dev/null | grep -q -- "$1"; }

# Whether the program of the check has ended.
app_ended() { ! kill -0 "$app" 2>/dev/null; }

# "x y width height" of window $1's inside on the screen.
window_rect() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /^ *Width/ {w = $NF} /^ *Height/ {h = $NF} END {print x, y, w, h}'
}

# Whether window $1 is shown.
window_shown() { xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }

# Whether window $1 has the keyboard (is the active window).
has_keyboard() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# Prints a shown window whose name matches $1 (a regular expression), of
# window type $2 (DIALOG, NORMAL, ...; empty: any), not among the ids after
# the first two arguments; status 1 when there is none.
find_window() {
  local name=$1 type=$2 id
  shift 2
  for id in $(xdotool search --onlyvisible --name "$name" 2>/dev/null); do
    case " $* " in *" $id "*) continue ;; esac
    [ -z "$type" ] || xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q "= _NET_WM_WINDOW_TYPE_$type\b" || continue
    echo "$id"
    return 0
  done
  return 1
}

# Whether window $1 is painted and still: its area of a new screenshot
# (XWD file $2) is painted (region_painted) and as it was at the last look.
# The looks are kept in painted_look by wait_painted.
painted_look=""
window_painted_still() {
  local rect look
  rect=$(window_rect "$1" 2>/dev/null) || return 1
  grab_screen "$2"
  # shellcheck disable=SC2086
  look="$rect $(region_look "$2" $rect)" || { painted_look=""; return 1; }
  [ "$look" = "$painted_look" ] && return 0
  painted_look=$look
  return 1
}

# Waits up to $2 seconds until window $1 is painted on the screen and has
# stopped changing (two looks alike), the screen then in XWD file $3;
# $4 names the window for a failure.
wait_painted() {
  painted_look=""
  wait_for "$4 painted on the screen" "$2" window_painted_still "$1" "$3"
}

# Reads the script's arguments $@ and makes sure of an X server with a
# window manager: without a display, and always for the check, the script
# runs again in an Xvfb of its own (its screenshots are that server's
# frame buffer) with openbox, and ends with its status.
demo_begin() {
  check=0
  if [ "${1:-}" = "--check" ]; then check=1; fi
  build=${QEL_BUILD_DIR:-build}
  if [ -z "${QEL_DEMO_IN_XVFB:-}" ] && { [ -z "${DISPLAY:-}" ] || [ "$check" = 1 ]; }; then
    bash scripts/install-deps.sh
    local status=0
    in_own_x_server bash "$0" "$@" || status=$?
    exit $status
  fi
  demo_wait_for_x
  if [ -n "${QEL_DEMO_IN_XVFB:-}" ]; then start_window_manager; fi
}

# Runs command $@ in an Xvfb of its own and returns its status. The server
# chooses a free display itself and says which once it takes connections
# (-displayfd): choosing a number first and starting the server on it
# after races with any other run doing the same. Its frame buffer
# ($QEL_DEMO_FBDIR) and cookie ($XAUTHORITY) are in a new folder, so any
# number of runs go side by side without one reading another's screen.
# The server and the folder go when the command ends, also when it fails
# or this script is stopped.
in_own_x_server() {
  local dir cookie display status=0
  dir=$(mktemp -d "${TMPDIR:-/tmp}/qel-xvfb.XXXXXX")
  x_server_pid="" x_command_pid="" x_server_dir=$dir
  trap 'end_own_x_server; exit 143' TERM
  trap 'end_own_x_server; exit 130' INT
  trap 'end_own_x_server; exit 129' HUP
  cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  # The server takes every cookie in its file, whatever display it names;
  # a client looks one up by its display, added once the number is known.
  : >"$dir/auth"
  xauth -q -f "$dir/auth" add :0 . "$cookie"
  mkfifo "$dir/displayfd"
  # shellcheck disable=SC2046
  Xvfb -displayfd 3 -auth "$dir/auth" $(xvfb_server_args "$dir") 3>"$dir/displayfd" >"$dir/xvfb.log" 2>&1 &
  x_server_pid=$!
  # The server ending before it is ready closes the pipe: no wait then.
  if ! read -r -t 30 display <"$dir/displayfd" || [ -z "$display" ]; then
    echo "the X server did not start" >&2
    cat "$dir/xvfb.log" >&2
    end_own_x_server
    return 1
  fi
  xauth -q -f "$dir/auth" add ":$display" . "$cookie"
  DISPLAY=:$display XAUTHORITY=$dir/auth QEL_DEMO_FBDIR=$dir QEL_DEMO_IN_XVFB=1 "$@" &
  x_command_pid=$!
  wait $x_command_pid || status=$?
  x_command_pid=""
  end_own_x_server
  trap - TERM INT HUP
  return $status
}

# Stops what in_own_x_server started and removes its folder.
end_own_x_server() {
  if [ -n "$x_command_pid" ]; then
    kill $x_command_pid 2>/dev/null || true
    wait $x_command_pid 2>/dev/null || true
  fi
  if [ -n "$x_server_pid" ]; then
    kill $x_server_pid 2>/dev/null || true
    wait $x_server_pid 2>/dev/null || true
  fi
  rm -rf "$x_server_dir"
  x_command_pid="" x_server_pid=""
}

# The X server may still be starting (a program started too early aborts
# without a display).
demo_wait_for_x() {
  wait_for "the X server on $DISPLAY" 30 x_server_answers ||
    { echo "the X server on $DISPLAY does not answer" >&2; exit 1; }
}
x_server_answers() { xdotool getdisplaygeometry >/dev/null 2>&1; }

# Builds the tree; the check reuses a build that has program $1 (a path
# in the build folder).
demo_build() {
  if [ "$check" = 0 ] || [ ! -x "$build/$1" ]; then
    bash scripts/build.sh
  fi
}

# Makes the demo's folder $build/$1 afresh, with the settings store and the
# lock folder the programs use.
demo_folder() {
  demo=$PWD/$build/$1
  rm -rf "$demo"
  mkdir -p "$demo/run"
  chmod 700 "$demo/run"
  export QEL_REGISTRY=$demo/registry.reg XDG_RUNTIME_DIR=$demo/run
  log=$demo/invsim.log
}

# Starts the simulator with arguments $2... on pseudo-terminal link $1 in
# the demo's folder, logging every request, and waits until it serves.
demo_simulator() {
  local out=$demo/invsim.out
  link=$demo/$1
  shift
  "$build/sim/invsim" "$@" --log "$log" --link "$link" >"$out" &
  sim=$!
  trap demo_end_processes EXIT
  wait_for "the simulator to say that it serves" 30 test -s "$out" ||
    { echo "the simulator did not start" >&2; exit 1; }
}

# The install step into the demo's folder: program folder, settings store
# with COM1 mapped to the simulator's link, the language from
# QEL_DEMO_LANGUAGE (0 English, the default; 1 German); $@ are more options.
demo_install() {
  "$build/tools/qel-install/qel-install" --prefix "$demo/prefix" --registry "$QEL_REGISTRY" \
    --lang "$build/data/lang" --configs "$build/data/configs" --help-pages "$build/data/help" \
    --resources "$build/data/icons" --port "COM1=$link" --language "${QEL_DEMO_LANGUAGE:-0}" "$@" >/dev/null
}

# Starts program $2 with arguments $3... for the check, its output into
# file $1 (shown when the check fails).
demo_start_app() {
  app_out=$1
  shift
  "$@" >"$app_out" 2>&1 &
  app=$!
  app_name=$(basename "$1")
}

# Ends the program started for the check.
demo_kill_app() {
  kill $app
  wait $app 2>/dev/null || true
  app=""
}

demo_end_processes() {
  kill $sim 2>/dev/null || true
  if [ -n "$app" ]; then kill $app 2>/dev/null || true; fi
}

# Ends the check with status 1, saying why and showing the program's output.
fail() {
  echo "$check_name: $*" >&2
  cat "$app_out" >&2 || true
  exit 1
}
