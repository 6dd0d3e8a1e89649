#!/usr/bin/env bash
# Builds the tree and runs Halvorn against the bundled inverter simulator.
#
# Everything goes into a folder of its own ($QEL_BUILD_DIR/demo): the
# settings store, the program folder of the install step, the lock folder
# and the simulator's link and request log. The simulator plays two
# inverters of type 21 at addresses 1 and 2 on a pseudo-terminal (DIN 66019
# II, answering only at 9600 bit/s), COM1 is mapped to it, and Halvorn opens
# the demo project that names both. A third inverter of type 21 is a
# Profibus DP slave at address 3 behind the simulated DP master card
# (libsimpbs.so); the fieldbus window (View, "Feldbus") is enabled and
# reaches it through "Umrichter". Quitting Halvorn stops the simulator.
# Without a display it runs under Xvfb with the openbox window manager.
# QEL_DEMO_LANGUAGE chooses the programs' language at the install step (0
# English, the default; 1 German).
#
#   --check   CI: no user; waits for the bar, keeps a screenshot, checks the
#             simulator's log for configuration-number reads of both
#             inverters, checks that the explorer's frame stands where the
#             project's window record says, makes a download-list upload (new list, complete
#             list, upload) and checks that the "Transfer finished." box
#             lies under no other window and is painted on the screen,
#             checks that the bar has no strip below its tool bar and that
#             a maximised explorer and a file dialog lie below it, quits
#             through the File menu from the keyboard and expects exit
#             status 0. Before quitting, opens the value editor with F3 in
#             the explorer and types a value with Enter into whatever window
#             has the keyboard; the simulator's log must show its write.
#             Expects the keyboard back in the download list after OK on
#             that box; then asks Upload's question again, where Alt+Q
#             must leave it open and Alt+N answer No, the keyboard back in
#             the list; and, having opened the demo work list, in the work
#             list after Ctrl+O and Escape there (F5 opens its remark
#             editor). Alt and the File menu's letter in the work list and
#             in the download list open the bar's File menu. Opens a junk
#             download list, operator list and .dwn list: a box says why;
#             after Enter there the new list has the keyboard, and Ctrl+S
#             opens the save dialog and leaves the file's bytes as they
#             were. It always runs in an X server of its own. Runs
#             of their own then check where the windows go: the start-up
#             during a bus search, a restored record, Arrange, a moved
#             bar, three tiles of a project at a long path, a damaged
#             record.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/demo-setup.sh
check_name="demo check"
demo_begin "$@"
demo_build apps/halvorn/halvorn
demo_folder demo
demo_simulator ttyDEMO --din --addr 1,2 --config data/configs/type0021.json --baud 9600 --rate-only
echo "Simulator: two inverters of type 21 (addresses 1 and 2) on $link, 9600 bit/s"
demo_install --library "PAPI.DLL=$PWD/$build/sim/cards/libsimpbs.so"
# The fieldbus window is a commissioning aid the install leaves off.
sed -i 's/"EnableFbsWindow"=dword:00000000/"EnableFbsWindow"=dword:00000001/I' "$QEL_REGISTRY"
cat >"$demo/dpcard.json" <<JSON
{"inverters": [{"address": 3, "config": "$PWD/data/configs/type0021.json"}]}
JSON
export QEL_SIMPBS_SETUP=$demo/dpcard.json
mkdir -p "$demo/prefix/data"
cp data/demo/demo.pr5 "$demo/prefix/data/demo.pr5"
cp data/demo/demo.wr5 "$demo/prefix/data/demo.wr5"

if [ "$check" = 0 ]; then
  "$build/apps/halvorn/halvorn" "$demo/prefix/data/demo.pr5"
  exit $?
fi

# ---- CI check
demo_start_app "$demo/halvorn.out" "$build/apps/halvorn/halvorn" "$demo/prefix/data/demo.pr5"

win=""
for _ in $(seq 300); do
  win=$(xdotool search --onlyvisible --name '^Halvorn - demo' 2>/dev/null | head -n 1 || true)
  [ -n "$win" ] && break
  kill -0 $app 2>/dev/null || fail "halvorn ended early"
  sleep 0.2
done
[ -n "$win" ] || fail "the bar did not appear"
caption=$(xdotool getwindowname "$win")
[ "$caption" = "Halvorn - demo.pr5" ] || fail "caption \"$caption\""
echo "Bar: $caption"

for _ in $(seq 300); do
  grep -q 'addr=1 .*par=0x160F$' "$log" 2>/dev/null && grep -q 'addr=2 .*par=0x160F$' "$log" && break
  sleep 0.2
done
grep -q 'addr=1 .*par=0x160F$' "$log" || fail "no configuration-number read of inverter 1"
grep -q 'addr=2 .*par=0x160F$' "$log" || fail "no configuration-number read of inverter 2"
echo "Simulator log: configuration-number reads of both inverters"

sleep 0.5  # let the bar paint before the picture is taken
take_screenshot "$demo/screen.xwd"
echo "Screenshot: $demo/screen.xwd"

# Everything below is done from the keyboard as a user can (a window manager
# decides where the windows are, so no pointer positions are guessed), and
# waits for the windows it expects by their names.

# The id of a visible window, new since the ids given after the first three
# arguments, whose name matches $1 (a regular expression), of the window
# type $3 (DIALOG, NORMAL, ...; empty: any); waits up to $2 seconds for it.
new_window() {
  local name=$1 seconds=$2 type=$3 id
  shift 3
  local end=$((SECONDS + seconds))
  while [ $SECONDS -le $end ]; do
    for id in $(xdotool search --onlyvisible --name "$name" 2>/dev/null); do
      case " $* " in *" $id "*) continue ;; esac
      [ -z "$type" ] || xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q "= _NET_WM_WINDOW_TYPE_$type\b" || continue
      echo "$id"
      return 0
    done
    kill -0 $app 2>/dev/null || { echo "halvorn ended" >&2; return 1; }
    sleep 0.1
  done
  return 1
}
# Waits up to $2 seconds until window $1 is no longer shown.
window_gone() {
  local end=$((SECONDS + $2))
  while [ $SECONDS -le $end ]; do
    xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable' || return 0
    sleep 0.1
  done
  return 1
}
# Presses keys in window $1 (xdotool key names).
answer() {
  local id=$1
  shift
  xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
  xdotool key --clearmodifiers "$@"
}
# Opens the bar's File menu and presses keys in the menus from there.
bar_menu() {
  answer "$win" alt+f
  sleep 0.5
  for key in "$@"; do xdotool key "$key"; sleep 0.2; done
}
# ---- Alt and a letter choose a message box's button. Upload asks again
# "Read the parameters of inverter 1 into the list?" (Yes, No): Alt+Q, which
# no button has, leaves it open; Alt+N answers No, so nothing is read and
# the keyboard goes back to the list.
check_alt_letters() {
  bar_menu Right Right Right Down Return
  local ask
  ask=$(new_window "^$short\$" 60 DIALOG) || fail "no question after Upload"
  local rect
  rect=$(window_rect "$ask")
  answer "$ask" alt+q
  sleep 0.5
  xwininfo -id "$ask" 2>/dev/null | grep -q 'IsViewable' || fail "Alt+Q, a letter no button has, closed the question"
  take_screenshot "$demo/letters.xwd" >/dev/null
  echo "Screenshot: $demo/letters.xwd, the question at $rect (x y width height)"
  answer "$ask" alt+n
  window_gone "$ask" 30 || fail "Alt+N does not answer No in the question after Upload"
  expect_keyboard "$list" "Alt+N in the question"
  if new_window "^$short\$" 3 DIALOG >/dev/null; then
    fail "after No a message about an upload shows"
  fi
  echo "Alt letters: Alt+N answered No in \"$(xdotool getwindowname "$list")\"'s question"
}
# "x y width height" of window $1's inside on the screen.
window_rect() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /^ *Width/ {w = $NF} /^ *Height/ {h = $NF} END {print x, y, w, h}'
}

# ---- The keyboard comes back to the window the user works in when a
# dialog closes.
# Waits up to 10 seconds for window $1 to have the keyboard; $2 says after what.
expect_keyboard() {
  local end=$((SECONDS + 10)) active
  until [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] || [ $SECONDS -gt $end ]; do sleep 0.1; done
  active=$(xdotool getactivewindow 2>/dev/null || true)
  [ "$active" = "$1" ] ||
    fail "after $2 \"$(xdotool getwindowname "$active" 2>/dev/null)\" has the keyboard, not \"$(xdotool getwindowname "$1")\""
  echo "Keyboard: with \"$(xdotool getwindowname "$1")\" after $2"
}
# A file dialog opened with Ctrl+O in a work list and cancelled leaves the
# work list with the keyboard, and F5 there opens the remark editor.
check_keyboard_return() {
  local shown list open editor
  shown=$(xdotool search --onlyvisible --name . 2>/dev/null || true)
  answer "$win" ctrl+o
  open=$(new_window . 30 DIALOG $shown) || fail "no file dialog after Ctrl+O in the bar"
  xdotool type --delay 20 "$demo/prefix/data/demo.wr5"
  xdotool key Return
  window_gone "$open" 30 || fail "the file dialog stays open after choosing demo.wr5"
  list=$(new_window . 30 NORMAL $shown) || fail "no work list after opening demo.wr5"
  echo "Work list: $(xdotool getwindowname "$list")"
  expect_keyboard "$list" "choosing it in the file dialog"
  answer "$list" ctrl+Home Down Down
  shown=$(xdotool search --onlyvisible --name . 2>/dev/null || true)
  xdotool key --clearmodifiers ctrl+o
  open=$(new_window . 30 DIALOG $shown) || fail "no file dialog after Ctrl+O in the work list"
  answer "$open" Escape
  window_gone "$open" 30 || fail "the file dialog stays open after Escape"
  expect_keyboard "$list" "Escape in the file dialog"
  take_screenshot "$demo/keyboard.xwd" >/dev/null
  echo "Screenshot: $demo/keyboard.xwd"
  # F5 goes to whatever has the keyboard.
  xdotool key F5
  editor=$(new_window . 20 "" $shown) || fail "F5 after the file dialog opened no remark editor"
  echo "Remark editor after F5: $(xdotool getwindowname "$editor")"
  answer "$editor" Escape
  window_gone "$editor" 20 || fail "the remark editor stays open after Escape"
}

# ---- Alt and the letter of a menu title open that menu of the bar from
# the other windows as well: Alt+F (German Alt+D) in the work list and in
# the download list opens the bar's first menu, File, with its entries'
# letters; Escape closes it, and the list keeps the keyboard.
file_letter=f
[ "${QEL_DEMO_LANGUAGE:-0}" = 1 ] && file_letter=d
# The id of a window of the program shown as a pop-up (a menu), new since
# the ids given after the first argument; waits up to $1 seconds.
shown_menu() {
  local end=$((SECONDS + $1)) id
  shift
  while [ $SECONDS -le $end ]; do
    for id in $(xdotool search --onlyvisible --class . 2>/dev/null); do
      case " $* " in *" $id "*) continue ;; esac
      xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
check_bar_menu_keys() {
  local id menu name bar_x menu_x work shown
  read -r bar_x _ _ _ <<<"$(window_rect "$win")"
  work=$(xdotool search --onlyvisible --name 'demo\.wr5' 2>/dev/null | head -n 1 || true)
  [ -n "$work" ] || fail "no work list demo.wr5 for the bar's menu keys"
  for id in "$work" "$list"; do
    name=$(xdotool getwindowname "$id")
    shown=$(xdotool search --onlyvisible --class . 2>/dev/null || true)
    answer "$id" "alt+$file_letter"
    menu=$(shown_menu 10 $shown) || {
      take_screenshot "$demo/bar-menu.xwd" >/dev/null
      fail "Alt+$file_letter in \"$name\" opened no menu of the bar (screenshot $demo/bar-menu.xwd)"
    }
    read -r menu_x _ _ _ <<<"$(window_rect "$menu")"
    [ "$menu_x" -lt $((bar_x + 60)) ] ||
      fail "Alt+$file_letter in \"$name\" opened a menu at x $menu_x, not the bar's first (File) at $bar_x"
    take_screenshot "$demo/bar-menu.xwd" >/dev/null
    echo "Alt+$file_letter in \"$name\": the bar's File menu; screenshot $demo/bar-menu.xwd"
    xdotool key Escape
    window_gone "$menu" 10 || fail "the bar's File menu stays open after Escape"
    expect_keyboard "$id" "Escape in the bar's File menu"
  done
}

# ---- A damaged list is never written over unasked. File, Open of a junk
# list (bytes of a configuration file; $1 its extension: dw5, op5, dwn)
# says why in a box titled with the new list's name; Enter answers it and
# leaves the new list in front with the keyboard. The list stays untitled,
# so Ctrl+S there opens the save dialog (cancelled), and the file keeps its
# bytes.
check_damaged_list() {
  local file=junk.$1
  local junk=$demo/prefix/data/$file shown open box list name
  head -c 3000 "$build/data/configs/Para0021.bin" >"$junk"
  cp "$junk" "$demo/$file.orig"
  shown=$(xdotool search --onlyvisible --name . 2>/dev/null || true)
  answer "$win" ctrl+o
  open=$(new_window '^Open$' 30 DIALOG $shown) || fail "no file dialog after Ctrl+O in the bar"
  sleep 0.5
  xdotool type --delay 20 "$junk"
  xdotool key Return
  window_gone "$open" 30 || fail "the file dialog stays open after choosing $file"
  box=$(new_window '^Download list [0-9]+$' 30 DIALOG $shown) || fail "no message after opening $file"
  sleep 0.5
  take_screenshot "$demo/damaged-$1.xwd" >/dev/null
  echo "Damaged list: box \"$(xdotool getwindowname "$box")\"; screenshot $demo/damaged-$1.xwd"
  answer "$box" Return
  window_gone "$box" 30 || fail "the damaged-list box stays open after Enter"
  list=$(new_window '^Download list [0-9]+ - ' 30 NORMAL $shown) || fail "no download list for $file"
  name=$(xdotool getwindowname "$list")
  case "$name" in *junk*) fail "the damaged list is titled with its file: \"$name\"" ;; esac
  # The new list is in front with the keyboard: Ctrl+S goes to it.
  expect_keyboard "$list" "Enter on the damaged list's message"
  shown=$(xdotool search --onlyvisible --name . 2>/dev/null || true)
  xdotool key --clearmodifiers ctrl+s
  open=$(new_window . 30 DIALOG $shown) || fail "Ctrl+S in the damaged list \"$name\" opened no save dialog"
  echo "Ctrl+S in \"$name\": \"$(xdotool getwindowname "$open")\""
  answer "$open" Escape
  window_gone "$open" 30 || fail "the save dialog stays open after Escape"
  cmp -s "$junk" "$demo/$file.orig" || fail "$file changed after Ctrl+S"
  echo "$file: its 3000 bytes unchanged"
  wmctrl -i -c "$list"
  window_gone "$list" 30 || fail "the damaged list stays open after closing it"
}

# ---- A restored window stands where its record says: the project's
# explorer record (LEFT, TOP) is its frame's corner, as it is saved.
read -r rec_left rec_top <<<"$(awk -F= '/^\[WINDOW0\]/ {w = 1} w && /^LEFT=/ {l = $2} w && /^TOP=/ {print l, $2; exit}' \
  "$demo/prefix/data/demo.pr5" | tr -d '\r')"
expl=$(new_window '^Project explorer' 30 "") || fail "no project explorer"
read -r el _ et _ <<<"$(xprop -id "$expl" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
read -r ex ey _ _ <<<"$(window_rect "$expl")"
[ $((ex - el)) -eq "$rec_left" ] && [ $((ey - et)) -eq "$rec_top" ] ||
  fail "the explorer's frame stands at $((ex - el)),$((ey - et)), its record says $rec_left,$rec_top"
echo "Explorer: frame at $rec_left,$rec_top as its record says"

# A download-list upload. File, Download list (the second entry) opens a new
# list for the explorer's inverter, named "<list> - <inverter>"; the bar's
# fourth menu is then that list's (Download, Upload, Complete list, ...).
shown=$(xdotool search --onlyvisible --name . 2>/dev/null || true)
bar_menu Down Return
list=$(new_window . 60 NORMAL $shown) || fail "no download-list window after File, Download list"
short=$(xdotool getwindowname "$list")
short=${short%% - *}
echo "Download list: $short"
# Complete list; the build question's first button, the default, is
# "Sets combined".
bar_menu Right Right Right Down Down Return
ask=$(new_window "^$short\$" 60 DIALOG) || fail "no build question after Complete list"
answer "$ask" Return
window_gone "$ask" 60 || fail "the build question stays open"
# Upload, answered Yes (the default); a progress window shows the transfer
# and a message box ends it.
bar_menu Right Right Right Down Return
ask=$(new_window "^$short\$" 60 DIALOG) || fail "no question after Upload"
answer "$ask" Return
box=$(new_window "^$short\$" 150 DIALOG "$ask") || fail "no message at the end of the upload"
rect=$(window_rect "$box")
echo "Message box at the transfer's end: $rect (x y width height)"
# No window lies over the box (the window manager's stacking order runs from
# the bottom to the top)...
read -r bx by bw bh <<<"$rect"
for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//; s/,/ /g' |
            awk -v box="$(printf '0x%x' "$box")" '{for (i = 1; i <= NF; i++) if (seen) print $i; else seen = ($i == box)}'); do
  xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable' || continue
  read -r x y w h <<<"$(window_rect "$id")"
  if [ $x -lt $((bx + bw)) ] && [ $bx -lt $((x + w)) ] && [ $y -lt $((by + bh)) ] && [ $by -lt $((y + h)) ]; then
    fail "the message box lies under \"$(xdotool getwindowname "$id")\""
  fi
done
# ... and the screen shows it painted (a box shown but never drawn stays
# black). Drawing may take a moment after the box appears.
end=$((SECONDS + 20))
take_screenshot "$demo/finished.xwd" >/dev/null
until region_painted "$demo/finished.xwd" $rect >/dev/null || [ $SECONDS -gt $end ]; do
  sleep 0.2
  take_screenshot "$demo/finished.xwd" >/dev/null
done
painted=$(region_painted "$demo/finished.xwd" $rect) || fail "the message box is not painted ($painted)"
echo "Screenshot: $demo/finished.xwd, the message box painted ($painted)"
answer "$box" Return
window_gone "$box" 30 || fail "the message box stays open after OK"
expect_keyboard "$list" "OK on the message box"
check_alt_letters

# ---- An editor opened from the keyboard takes the keyboard.
# In the explorer, "d" shows the group Drive; two tabs lead to its parameter
# list, whose fourth row is the rated speed (dr04, in 1/min). F3 opens the
# value editor on it. The editor is not activated from here: the value and
# Enter go to whichever window has the keyboard, so the simulator receives
# the write only when the program gave the editor the keyboard itself.
expl=$(xdotool search --onlyvisible --name '^Project explorer' 2>/dev/null | head -n 1 || true)
[ -n "$expl" ] || fail "no project explorer"
shown=$(xdotool search --onlyvisible --name . 2>/dev/null || true)
answer "$expl" d
sleep 0.5
xdotool key Tab Tab
sleep 0.2
xdotool key Home Down Down Down
sleep 0.2
xdotool key F3
editor=$(new_window . 30 "" $shown) || fail "no value editor after F3 in the explorer"
echo "Value editor: $(xdotool getwindowname "$editor")"
end=$((SECONDS + 10))
until [ "$(xdotool getactivewindow 2>/dev/null)" = "$editor" ] || [ $SECONDS -gt $end ]; do sleep 0.1; done
xdotool type --delay 50 1500
xdotool key Return
for _ in $(seq 150); do grep -q 'addr=1 .*write par=0x0104 value=1500$' "$log" && break; sleep 0.2; done
grep -q 'addr=1 .*write par=0x0104 value=1500$' "$log" ||
  fail "no write of 1500 to dr04 after typing into the value editor (the keyboard is with \"$(xdotool getwindowname "$(xdotool getactivewindow)" 2>/dev/null)\")"
echo "Simulator log: $(grep 'write par=0x0104 value=1500$' "$log" | tail -n 1)"

# ---- The bar and the windows below it. The bar is caption, menu and tool
# bar: no resize handle below the tool bar, the frame's bottom edge is as
# thin as its sides. It reserves its strip, so that a maximised window's
# frame, title bar included, starts at or below its bottom edge and fills
# the rest of the screen, and a file dialog opens below it.
# "left right top bottom" of window $1's frame around its inside.
frame_extents() { xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g'; }
# "top bottom" of window $1's frame (rows, the bottom one excluded).
frame_rows() {
  local l r t b x y w h
  read -r l r t b <<<"$(frame_extents "$1")"
  read -r x y w h <<<"$(window_rect "$1")"
  echo $((y - t)) $((y + h + b))
}
read -r bl br bt bb <<<"$(frame_extents "$win")"
[ "$bb" -le "$bl" ] || fail "a strip of $bb pixels below the bar's tool bar (its sides $bl)"
read -r _ bar_bottom <<<"$(frame_rows "$win")"
echo "Bar: frame down to row $bar_bottom, bottom edge $bb pixels as its sides"
screen_h=$(xdotool getdisplaygeometry | awk '{print $2}')
explorer=$(xdotool search --onlyvisible --name '^Project explorer' 2>/dev/null | head -n 1)
[ -n "$explorer" ] || fail "no project explorer"
wmctrl -i -r "$explorer" -b add,maximized_vert,maximized_horz
end=$((SECONDS + 20))
while :; do
  read -r top bottom <<<"$(frame_rows "$explorer")"
  [ "$top" -ge "$bar_bottom" ] && [ "$bottom" -ge "$screen_h" ] && break
  [ $SECONDS -le $end ] || fail "the maximised explorer's frame spans rows $top to $bottom, the bar ends at $bar_bottom"
  sleep 0.2
done
echo "Maximised explorer: frame from row $top (the bar ends at $bar_bottom) to $bottom"
shown=$(xdotool search --onlyvisible --name . 2>/dev/null || true)
answer "$win" ctrl+o
open=$(new_window '^Open$' 30 DIALOG $shown) || fail "no file dialog after Ctrl+O in the bar"
read -r top bottom <<<"$(frame_rows "$open")"
[ "$top" -ge "$bar_bottom" ] || fail "the file dialog's frame starts at row $top, over the bar (to $bar_bottom)"
echo "File dialog: frame from row $top, below the bar"
take_screenshot "$demo/maximised.xwd" >/dev/null
echo "Screenshot: $demo/maximised.xwd"
answer "$open" Escape
window_gone "$open" 30 || fail "the file dialog stays open after Escape"

check_keyboard_return
check_bar_menu_keys
for ext in dw5 op5 dwn; do check_damaged_list $ext; done

# Quit, the File menu's last entry, is one step up from the first; the
# uploaded list is not saved (No, the second button, in the question).
bar_menu Up Return
ask=$(new_window "^$short\$" 60 DIALOG) || fail "no question about the changed list after Quit"
answer "$ask" Tab space

status=0
for _ in $(seq 150); do kill -0 $app 2>/dev/null || break; sleep 0.2; done
kill -0 $app 2>/dev/null && fail "halvorn did not end after Quit"
wait $app || status=$?
[ "$status" = 0 ] || fail "exit status $status"
echo "Halvorn ended with status 0"

# ---- Runs of their own: the start-up during a bus search, and where the
# windows go (a restored record, Arrange, reopening, a moved bar).

# "x y width height" of window $1's frame.
frame_rect() {
  local l r t b x y w h
  read -r l r t b <<<"$(frame_extents "$1")"
  read -r x y w h <<<"$(window_rect "$1")"
  echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}
# Whether the window manager holds window $1 maximised.
wm_maximised() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_MAXIMIZED; }
# The windows the window manager shows (its client list, viewable ones).
shown_clients() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST | sed 's/.*#//; s/,/ /g'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable' && echo "$id"
  done
}

# Started without a project, Halvorn builds one by a bus search. Until the
# search has ended the user sees the splash (455 x 293) and the search's
# progress windows, no bar; the bar then comes across the top of the screen.
check_startup_search() {
  local id name w h seen=0 bar="" others end=$((SECONDS + 90))
  demo_start_app "$demo/halvorn-new.out" "$build/apps/halvorn/halvorn"
  while [ -z "$bar" ]; do
    others=""
    for id in $(shown_clients); do
      # A window may go while it is looked at.
      name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
      read -r _ _ w h <<<"$(window_rect "$id" 2>/dev/null)"
      [ -n "$h" ] || continue
      case "$name" in
        "Halvorn - "*) bar=$id ;;
        # A configuration the search finds is read with a progress
        # window of its own.
        "Reading configuration") ;;
        "Searching for inverters")
          if [ $seen = 0 ]; then
            seen=1
            sleep 0.3
            take_screenshot "$demo/startup-search.xwd" >/dev/null
          fi ;;
        *) [ "$w $h" = "455 293" ] || others="$others \"$name\" ($w x $h)" ;;
      esac
    done
    # The search has ended once the bar is there; until then only the
    # splash and the progress window are shown.
    [ -n "$bar" ] || [ -z "$others" ] || fail "during the bus search$others is shown"
    kill -0 $app 2>/dev/null || fail "halvorn ended during the start-up without a project"
    [ $SECONDS -le $end ] || fail "no bar 90 s after a start without a project"
    sleep 0.1
  done
  [ $seen = 1 ] || fail "no search progress window in a start without a project"
  echo "Start-up without a project: the splash and \"Searching for inverters\", no bar;" \
    "screenshot $demo/startup-search.xwd"
  sleep 0.5
  read -r x y w h <<<"$(frame_rect "$bar")"
  [ "$x $y $w" = "0 0 $(xdotool getdisplaygeometry | cut -d' ' -f1)" ] ||
    fail "after the search the bar's frame is $w x $h at $x,$y, not across the top of the screen"
  echo "Bar after the search: \"$(xdotool getwindowname "$bar")\", frame $w x $h at $x,$y"
  demo_kill_app
}

# Whether window $1's frame lies inside the work area below the bar, in the
# caller's sw, sh (screen) and bb (the bar's bottom row); sets the caller's
# x y w h to the frame.
inside() {
  read -r x y w h <<<"$(frame_rect "$1")"
  [ "$x" -ge 0 ] && [ "$y" -ge "$bb" ] && [ $((x + w)) -le "$sw" ] && [ $((y + h)) -le "$sh" ]
}

# A project whose explorer record comes from a bigger screen; Arrange with
# the explorer maximised; the demo project opened over a maximised
# explorer; the bar moved down and back.
check_window_places() {
  local big=$demo/prefix/data/big.pr5 bar expl list sw sh bb x y w h
  read -r sw sh <<<"$(xdotool getdisplaygeometry)"
  sed 's/^LEFT=0\b/LEFT=2200/; s/^TOP=140\b/TOP=1300/' "$demo/prefix/data/demo.pr5" >"$big"
  demo_start_app "$demo/halvorn-places.out" "$build/apps/halvorn/halvorn" "$big"
  bar=$(new_window '^Halvorn - big' 60 "") || fail "no bar with big.pr5"
  win=$bar
  expl=$(new_window '^Project explorer' 30 "") || fail "no project explorer with big.pr5"
  sleep 0.5
  read -r _ bb <<<"$(frame_rows "$bar")"
  inside "$expl" || fail "the explorer of a record at 2200,1300 has its frame $w x $h at $x,$y"
  echo "Explorer from a record at 2200,1300: frame $w x $h at $x,$y, inside the work area below the bar"
  take_screenshot "$demo/restored-big.xwd" >/dev/null
  echo "Screenshot: $demo/restored-big.xwd"

  # Arrange with the explorer maximised, beside a new work list (File, its
  # third entry); the Window menu's first three entries arrange.
  local shown
  shown=$(xdotool search --onlyvisible --name . 2>/dev/null || true)
  bar_menu Down Down Return
  list=$(new_window '.' 30 NORMAL $shown) || fail "no work list after File, New work list"
  local n downs end r1 r2
  for n in 0 1 2; do
    wmctrl -i -r "$expl" -b add,maximized_vert,maximized_horz
    end=$((SECONDS + 20))
    until wm_maximised "$expl"; do [ $SECONDS -le $end ] || fail "the explorer is not maximised"; sleep 0.1; done
    downs=""
    for _ in $(seq $n); do downs="$downs Down"; done
    answer "$bar" alt+w
    sleep 0.5
    for key in $downs Return; do xdotool key "$key"; sleep 0.2; done
    end=$((SECONDS + 20))
    until ! wm_maximised "$expl" && inside "$expl" && inside "$list" && r1=$(frame_rect "$expl") &&
          r2=$(frame_rect "$list") && [ "$r1" != "$r2" ]; do
      [ $SECONDS -le $end ] || fail "Arrange $n: the explorer's frame $(frame_rect "$expl")$(wm_maximised "$expl" &&
        echo ' maximised'), the list's $(frame_rect "$list"), the work area from row $bb"
      sleep 0.2
    done
    sleep 0.5
    r1=$(frame_rect "$expl")
    r2=$(frame_rect "$list")
    inside "$expl" && inside "$list" && ! wm_maximised "$expl" ||
      fail "Arrange $n: frames $r1 and $r2 (the work area from row $bb)"
    if [ $n -lt 2 ]; then
      # Tiles: no frame over another.
      read -r x y w h <<<"$r1"
      read -r x2 y2 w2 h2 <<<"$r2"
      if [ $x -lt $((x2 + w2)) ] && [ $x2 -lt $((x + w)) ] && [ $y -lt $((y2 + h2)) ] && [ $y2 -lt $((y + h)) ]; then
        fail "Arrange $n: the frames $r1 and $r2 overlap"
      fi
    fi
    echo "Arrange $n with the explorer maximised: frames $r1 and $r2, none maximised"
    [ $n = 0 ] && take_screenshot "$demo/arranged.xwd" >/dev/null
  done
  echo "Screenshot: $demo/arranged.xwd (side by side)"

  # The demo project opened over a maximised explorer: the explorer's frame
  # stands at its record's corner, as from a normal one.
  local rec_left rec_top open
  read -r rec_left rec_top <<<"$(awk -F= '/^\[WINDOW0\]/ {w = 1} w && /^LEFT=/ {l = $2} w && /^TOP=/ {print l, $2; exit}' \
    "$demo/prefix/data/demo.pr5" | tr -d '\r')"
  wmctrl -i -r "$expl" -b add,maximized_vert,maximized_horz
  end=$((SECONDS + 20))
  until wm_maximised "$expl"; do [ $SECONDS -le $end ] || fail "the explorer is not maximised"; sleep 0.1; done
  shown=$(xdotool search --onlyvisible --name . 2>/dev/null || true)
  answer "$bar" ctrl+o
  open=$(new_window '^Open$' 30 DIALOG $shown) || fail "no file dialog after Ctrl+O"
  sleep 0.5
  xdotool type --delay 20 "$demo/prefix/data/demo.pr5"
  xdotool key Return
  end=$((SECONDS + 30))
  until expl=$(xdotool search --onlyvisible --name '^Project explorer' 2>/dev/null | head -n 1) && [ -n "$expl" ] &&
        ! wm_maximised "$expl" && [ "$(frame_rect "$expl" | cut -d' ' -f1,2)" = "$rec_left $rec_top" ]; do
    [ $SECONDS -le $end ] || fail "opened over a maximised explorer, the explorer's frame is at" \
      "$(frame_rect "$expl" | cut -d' ' -f1,2), its record says $rec_left $rec_top"
    sleep 0.2
  done
  echo "Explorer opened over a maximised one: frame at $rec_left,$rec_top as its record says"

  # The bar moved down reserves nothing (the window manager's work area is
  # the whole screen); moved back to the top it reserves its strip again.
  local l t
  read -r l _ t _ <<<"$(frame_extents "$bar")"
  xdotool windowmove "$bar" "$l" $((sh / 2))
  end=$((SECONDS + 20))
  until ! xprop -id "$bar" _NET_WM_STRUT_PARTIAL | grep -q = &&
        [ "$(xprop -root _NET_WORKAREA | sed 's/.*= //' | cut -d, -f1-4)" = "0, 0, $sw, $sh" ]; do
    [ $SECONDS -le $end ] || fail "moved down, the bar reserves \"$(xprop -id "$bar" _NET_WM_STRUT_PARTIAL)\";" \
      "the work area is $(xprop -root _NET_WORKAREA | sed 's/.*= //' | cut -d, -f1-4)"
    sleep 0.2
  done
  echo "Bar moved down to row $((sh / 2)): no strut, the work area is the whole screen"
  # The program's own maximised window still goes below the bar, its frame
  # filling the rest of the screen.
  read -r _ bb <<<"$(frame_rows "$bar")"
  wmctrl -i -r "$expl" -b add,maximized_vert,maximized_horz
  end=$((SECONDS + 20))
  until [ "$(frame_rect "$expl")" = "0 $bb $sw $((sh - bb))" ] && ! wm_maximised "$expl"; do
    [ $SECONDS -le $end ] || fail "maximised below the moved bar (to row $bb), the explorer's frame is" \
      "$(frame_rect "$expl")$(wm_maximised "$expl" && echo ', maximised by the window manager')"
    sleep 0.2
  done
  sleep 0.5
  take_screenshot "$demo/moved-bar.xwd" >/dev/null
  echo "Maximised explorer below the moved bar: frame $(frame_rect "$expl");" \
    "screenshot $demo/moved-bar.xwd"
  xdotool windowmove "$bar" "$l" "$t"
  end=$((SECONDS + 20))
  until read -r _ bb <<<"$(frame_rows "$bar")" &&
        [ "$(xprop -id "$bar" _NET_WM_STRUT_PARTIAL | sed 's/.*= //' | cut -d, -f3)" = " $bb" ]; do
    [ $SECONDS -le $end ] || fail "back at the top, the bar (to row $bb) reserves" \
      "\"$(xprop -id "$bar" _NET_WM_STRUT_PARTIAL)\""
    sleep 0.2
  done
  echo "Bar back at the top: it reserves rows 0 to $bb"

  bar_menu Up Return
  for _ in $(seq 150); do kill -0 $app 2>/dev/null || break; sleep 0.2; done
  kill -0 $app 2>/dev/null && fail "halvorn did not end after Quit"
  local status=0
  wait $app || status=$?
  [ "$status" = 0 ] || fail "exit status $status after Quit"
}

# ---- Tiles of a project at a long path: the explorer (its caption the
# project's full path) beside a work list and a download list. After each
# arrangement, with the explorer normal and maximised before, every frame
# is the place the arrangement computes (in the work area below the bar:
# three columns, three rows, or 600 x 400 frames 20 pixels apart), and no
# tile lies over another.
check_tiles() {
  local dir="$demo/prefix/data/Anlage Nord mit einem sehr langen Ordnernamen/Halle 2 Foerderband Linie 7"
  local bar expl list dwn shown sw sh bb n k maximised downs end want got aw ah key
  # The File and Window menus' letters.
  local file_key=alt+f window_key=alt+w
  [ "${QEL_DEMO_LANGUAGE:-0}" = 1 ] && file_key=alt+d window_key=alt+f
  # Opens the File menu and presses keys in it.
  file_menu() {
    answer "$bar" "$file_key"
    sleep 0.5
    for key in "$@"; do xdotool key "$key"; sleep 0.2; done
  }
  mkdir -p "$dir"
  cp "$demo/prefix/data/demo.pr5" "$dir/tiles.pr5"
  read -r sw sh <<<"$(xdotool getdisplaygeometry)"
  demo_start_app "$demo/halvorn-tiles.out" "$build/apps/halvorn/halvorn" "$dir/tiles.pr5"
  bar=$(new_window '^Halvorn - tiles' 60 "") || fail "no bar with tiles.pr5"
  win=$bar
  expl=$(new_window '^(Project explorer|Projekt-Explorer) - ' 30 "") || fail "no project explorer with tiles.pr5"
  shown=$(xdotool search --onlyvisible --name . 2>/dev/null || true)
  file_menu Down Down Return
  list=$(new_window '.' 30 NORMAL $shown) || fail "no work list after File, New work list"
  shown="$shown $list"
  file_menu Down Return
  dwn=$(new_window '.' 30 NORMAL $shown) || fail "no download list after File, New download list"
  read -r _ bb <<<"$(frame_rows "$bar")"
  aw=$sw
  ah=$((sh - bb))
  for maximised in 0 1; do
    for n in 0 1 2; do
      if [ $maximised = 1 ]; then
        wmctrl -i -r "$expl" -b add,maximized_vert,maximized_horz
        end=$((SECONDS + 20))
        until wm_maximised "$expl"; do [ $SECONDS -le $end ] || fail "the explorer is not maximised"; sleep 0.1; done
      fi
      want=$(for k in 0 1 2; do
        case $n in
          0) echo "$((k * (aw / 3))) $bb $((aw / 3)) $ah" ;;
          1) echo "0 $((bb + k * (ah / 3))) $aw $((ah / 3))" ;;
          2) echo "$((20 * k)) $((bb + 20 * k)) 600 400" ;;
        esac
      done | sort)
      downs=""
      for _ in $(seq $n); do downs="$downs Down"; done
      answer "$bar" "$window_key"
      sleep 0.5
      for key in $downs Return; do xdotool key "$key"; sleep 0.2; done
      end=$((SECONDS + 20))
      until got=$(for id in $expl $list $dwn; do frame_rect "$id"; done | sort) && [ "$got" = "$want" ]; do
        [ $SECONDS -le $end ] || fail "Arrange $n$([ $maximised = 1 ] && echo ' over a maximised explorer'):" \
          "the frames are" $got "- the places" $want "(explorer $(frame_rect "$expl"))"
        sleep 0.2
      done
      # Settled: nothing widens a tile after its place came.
      sleep 1
      got=$(for id in $expl $list $dwn; do frame_rect "$id"; done | sort)
      [ "$got" = "$want" ] || fail "Arrange $n: the frames went from their places to" $got
      if [ $n -lt 2 ]; then
        local a b x y w h x2 y2 w2 h2
        for a in $expl $list $dwn; do
          for b in $expl $list $dwn; do
            [ "$a" \< "$b" ] || continue
            read -r x y w h <<<"$(frame_rect "$a")"
            read -r x2 y2 w2 h2 <<<"$(frame_rect "$b")"
            if [ $x -lt $((x2 + w2)) ] && [ $x2 -lt $((x + w)) ] && [ $y -lt $((y2 + h2)) ] && [ $y2 -lt $((y + h)) ]; then
              fail "Arrange $n: the frames $x $y $w $h and $x2 $y2 $w2 $h2 overlap"
            fi
          done
        done
      fi
      echo "Arrange $n$([ $maximised = 1 ] && echo ' over a maximised explorer') at a long project path: frames" \
        $got
      if [ $maximised = 0 ] && [ $n -lt 2 ]; then
        take_screenshot "$demo/tiles-$n.xwd" >/dev/null
        echo "Screenshot: $demo/tiles-$n.xwd"
      fi
    done
  done
  demo_kill_app
}

# ---- A damaged record (LEFT=-2147483648, HEIGHT=999999999) still gives
# the explorer a frame wholly inside the work area below the bar, its
# bottom edge (a resizable window's is thicker than the bar's) included.
check_damaged_record() {
  local damaged=$demo/prefix/data/damaged.pr5 bar expl sw sh bb x y w h end
  read -r sw sh <<<"$(xdotool getdisplaygeometry)"
  sed 's/^LEFT=0\b/LEFT=-2147483648/; s/^HEIGHT=480\b/HEIGHT=999999999/' "$demo/prefix/data/demo.pr5" >"$damaged"
  demo_start_app "$demo/halvorn-damaged.out" "$build/apps/halvorn/halvorn" "$damaged"
  bar=$(new_window '^Halvorn - damaged' 60 "") || fail "no bar with damaged.pr5"
  win=$bar
  expl=$(new_window '^(Project explorer|Projekt-Explorer) - ' 30 "") || fail "no project explorer with damaged.pr5"
  read -r _ bb <<<"$(frame_rows "$bar")"
  end=$((SECONDS + 20))
  until inside "$expl"; do
    [ $SECONDS -le $end ] || fail "the explorer of a damaged record has its frame $w x $h at $x,$y" \
      "(down to row $((y + h)) of $sh; the work area from row $bb)"
    sleep 0.2
  done
  echo "Explorer from a damaged record: frame $w x $h at $x,$y, inside the work area below the bar (rows $bb to $sh)"
  demo_kill_app
}

check_startup_search
check_window_places
check_tiles
check_damaged_record
