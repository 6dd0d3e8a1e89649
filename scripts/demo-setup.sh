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

sim="" app="" app_out=""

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
  for _ in $(seq 300); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "the X server on $DISPLAY does not answer" >&2; exit 1; }
}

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
  for _ in $(seq 300); do [ -s "$out" ] && break; sleep 0.1; done
  [ -s "$out" ] || { echo "the simulator did not start" >&2; exit 1; }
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
