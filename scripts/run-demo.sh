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

win=$(wait_for "the bar \"Halvorn - demo...\"" 60 find_window '^Halvorn - demo' "") || fail "the bar did not appear"
caption=$(xdotool getwindowname "$win")
[ "$caption" = "Halvorn - demo.pr5" ] || fail "caption \"$caption\""
echo "Bar: $caption"

wait_for "a configuration-number read of inverter 1 in the simulator's log" 60 log_has 'addr=1 .*par=0x160F$' ||
  fail "no configuration-number read of inverter 1"
wait_for "a configuration-number read of inverter 2 in the simulator's log" 60 log_has 'addr=2 .*par=0x160F$' ||
  fail "no configuration-number read of inverter 2"
echo "Simulator log: configuration-number reads of both inverters"

# The picture (the README's) shows the bar and the explorer painted.
wait_painted "$win" 30 "$demo/screen.xwd" "the bar" || fail "the bar is not painted"
expl=$(wait_for "the project explorer" 30 find_window '^Project explorer' "") || fail "no project explorer"
wait_painted "$expl" 30 "$demo/screen.xwd" "the project explorer" || fail "the project explorer is not painted"
take_screenshot "$demo/screen.xwd"
echo "Screenshot: $demo/screen.xwd"

# Everything below is done from the keyboard as a user can (a window manager
# decides where the windows are, so no pointer positions are guessed), and
# waits for the windows it expects by their names.

# The id of a visible window, new since the ids given after the first three
# arguments, whose name matches $1 (a regular expression), of the window
# type $3 (DIALOG, NORMAL, ...; empty: any); waits up to $2 seconds for it.
new_window() {
  local name=$1 seconds=$2 type=$3
  shift 3
  wait_for "a window \"$name\"${type:+ of type $type}" "$seconds" find_window "$name" "$type" "$@"
}
# Waits up to $2 seconds until window $1 is no longer shown.
window_gone() {
  wait_for "\"$(xdotool getwindowname "$1" 2>/dev/null)\" to close" "$2" not window_shown "$1"
}
# Presses keys in window $1 (xdotool key names).
answer() {
  local id=$1
  shift
  xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
  xdotool key --clearmodifiers "$@"
}
# Types text $2 into window $1 once it has the keyboard (a dialog shown is
# not yet active); $3 says what the window is.
type_into() {
  wait_for "$3 to have the keyboard" 30 has_keyboard "$1" ||
    fail "\"$(xdotool getwindowname "$(xdotool getactivewindow 2>/dev/null)" 2>/dev/null)\" has the keyboard, not $3"
  xdotool type --delay 20 "$2"
}

# ---- Menus from the keyboard. After each key the check waits until the
# menus have answered it: one opens or closes, or its picture changes (the
# highlight moved to another entry).
# The menus shown (the program's pop-up windows), a line each with its id
# and place, then a digest of their pixels on the screen.
menus_look() {
  local id rect rects="" shot=$demo/menus.xwd
  grab_screen "$shot"
  for id in $(xdotool search --onlyvisible --class . 2>/dev/null); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
    rect=$(window_rect "$id" 2>/dev/null) || continue
    echo "$id $rect"
    rects="$rects $rect"
  done
  # shellcheck disable=SC2086
  [ -z "$rects" ] || region_digest "$shot" $rects 2>/dev/null || true
}
# Whether the menus look other than $1 (menus_look).
menus_changed() { [ "$(menus_look)" != "$1" ]; }
# Presses key $2 in window $1 (a menu's letter) and keys $3... in the menus
# from there, each once the menus answered the one before.
menu_keys() {
  local id=$1 key look first=1
  shift
  for key in "$@"; do
    look=$(menus_look)
    if [ $first = 1 ]; then answer "$id" "$key"; else xdotool key "$key"; fi
    first=0
    wait_for "the menus to answer $key" 20 menus_changed "$look" || fail "the menus did not answer $key (of $*)"
  done
}
# Opens the bar's File menu and presses keys in the menus from there.
bar_menu() { menu_keys "$win" alt+f "$@"; }
# ---- Alt and a letter choose a message box's button. Upload asks again
# "Read the parameters of inverter 1 into the list?" (Yes, No): Alt+Q, which
# no button has, leaves it open; Alt+N answers No, so nothing is read and
# the keyboard goes back to the list.
check_alt_letters() {
  bar_menu Right Right Right Down Return
  local ask
  ask=$(new_window "^$short\$" 60 DIALOG) || fail "no question after Upload"
  local rect key
  rect=$(window_rect "$ask")
  wait_painted "$ask" 30 "$demo/letters.xwd" "the question after Upload" || fail "the question after Upload is not painted"
  # Alt+Q shows nothing to wait on; Tab after it moves the focus to the next
  # button, and Shift+Tab back. The keys are taken in turn: once the
  # question shows Tab's focus, Alt+Q has been taken.
  answer "$ask" alt+q
  for key in Tab shift+Tab; do
    xdotool key --clearmodifiers "$key"
    wait_for "the question to show the focus $key moved" 20 not window_painted_still "$ask" "$demo/letters.xwd" ||
      fail "the question did not take Alt+Q and $key"
    window_shown "$ask" || fail "Alt+Q, a letter no button has, closed the question"
    wait_painted "$ask" 30 "$demo/letters.xwd" "the question after $key" || fail "the question after $key is not painted"
  done
  take_screenshot "$demo/letters.xwd" >/dev/null
  echo "Screenshot: $demo/letters.xwd, the question at $rect (x y width height)"
  answer "$ask" alt+n
  window_gone "$ask" 30 || fail "Alt+N does not answer No in the question after Upload"
  expect_keyboard "$list" "Alt+N in the question"
  # A message would come at once; none is watched for three seconds.
  holds_for "no message about an upload after No" 3 not find_window "^$short\$" DIALOG >/dev/null ||
    fail "after No a message about an upload shows"
  echo "Alt letters: Alt+N answered No in \"$(xdotool getwindowname "$list")\"'s question"
}

# ---- The keyboard comes back to the window the user works in when a
# dialog closes.
# Waits up to 10 seconds for window $1 to have the keyboard; $2 says after what.
expect_keyboard() {
  local active
  wait_for "\"$(xdotool getwindowname "$1")\" to have the keyboard" 10 has_keyboard "$1" || {
    active=$(xdotool getactivewindow 2>/dev/null || true)
    fail "after $2 \"$(xdotool getwindowname "$active" 2>/dev/null)\" has the keyboard, not \"$(xdotool getwindowname "$1")\""
  }
  echo "Keyboard: with \"$(xdotool getwindowname "$1")\" after $2"
}
# A file dialog opened with Ctrl+O in a work list and cancelled leaves the
# work list with the keyboard, and F5 there opens the remark editor.
check_keyboard_return() {
  local shown list open editor
  shown=$(xdotool search --onlyvisible --name . 2>/dev/null || true)
  answer "$win" ctrl+o
  open=$(new_window . 30 DIALOG $shown) || fail "no file dialog after Ctrl+O in the bar"
  type_into "$open" "$demo/prefix/data/demo.wr5" "the file dialog"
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
  local seconds=$1
  shift
  wait_for "a menu" "$seconds" find_menu "$@"
}
# Prints a shown pop-up window not among the ids $@; status 1 when there is none.
find_menu() {
  local id
  for id in $(xdotool search --onlyvisible --class . 2>/dev/null); do
    case " $* " in *" $id "*) continue ;; esac
    xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && { echo "$id"; return 0; }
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
  type_into "$open" "$junk" "the file dialog"
  xdotool key Return
  window_gone "$open" 30 || fail "the file dialog stays open after choosing $file"
  box=$(new_window '^Download list [0-9]+$' 30 DIALOG $shown) || fail "no message after opening $file"
  wait_painted "$box" 30 "$demo/damaged-$1.xwd" "the message about $file" || fail "the message about $file is not painted"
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
wait_painted "$box" 30 "$demo/finished.xwd" "the message box" || true
take_screenshot "$demo/finished.xwd" >/dev/null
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
# The explorer shows a group by reading its parameters: a read of dr04
# after "d" says that Drive is shown.
shown=$(xdotool search --onlyvisible --name . 2>/dev/null || true)
lines=$(wc -l <"$log")
answer "$expl" d
wait_for "a read of dr04 (0x0104), the group Drive shown" 30 log_has 'addr=1 .*read par=0x0104$' "$lines" ||
  fail "\"d\" in the explorer did not show the group Drive"
xdotool key Tab Tab Home Down Down Down F3
editor=$(new_window . 30 "" $shown) || fail "no value editor after F3 in the explorer"
echo "Value editor: $(xdotool getwindowname "$editor")"
expect_keyboard "$editor" "F3 in the explorer"
xdotool type --delay 50 1500
xdotool key Return
wait_for "the write of 1500 to dr04 in the simulator's log" 30 log_has 'addr=1 .*write par=0x0104 value=1500$' ||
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
# Whether window $1's frame runs from the bar's bottom ($bar_bottom) to the
# screen's ($screen_h); sets top and bottom to its rows.
below_bar() {
  read -r top bottom <<<"$(frame_rows "$1")"
  [ "$top" -ge "$bar_bottom" ] && [ "$bottom" -ge "$screen_h" ]
}
wait_for "the maximised explorer below the bar" 20 below_bar "$explorer" ||
  fail "the maximised explorer's frame spans rows $top to $bottom, the bar ends at $bar_bottom"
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
wait_for "halvorn to end after Quit" 30 app_ended || fail "halvorn did not end after Quit"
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

# One look at the screen during the start-up without a project, in the
# caller's bar, search and pictured: status 0 once the bar is there (its id
# in bar); fails the check when another window than the splash and the
# progress windows shows before. The search window's picture is kept
# once it is painted.
startup_look() {
  local id name w h others=""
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
        search=$id
        if [ $pictured = 0 ]; then
          grab_screen "$demo/startup-search.xwd"
          # shellcheck disable=SC2046
          if region_painted "$demo/startup-search.xwd" $(window_rect "$id" 2>/dev/null) >/dev/null 2>&1; then
            take_screenshot "$demo/startup-search.xwd" >/dev/null
            pictured=1
          fi
        fi ;;
      *) [ "$w $h" = "455 293" ] || others="$others \"$name\" ($w x $h)" ;;
    esac
  done
  # The search has ended once the bar is there; until then only the
  # splash and the progress window are shown.
  [ -n "$bar" ] || [ -z "$others" ] || fail "during the bus search$others is shown"
  [ -n "$bar" ]
}
# Whether window $1's frame stands at 0,0 across the screen's width; sets
# the caller's x y w h to the frame.
on_top() {
  read -r x y w h <<<"$(frame_rect "$1")"
  [ "$x $y $w" = "0 0 $(xdotool getdisplaygeometry | cut -d' ' -f1)" ]
}

# Started without a project, Halvorn builds one by a bus search. Until the
# search has ended the user sees the splash (455 x 293) and the search's
# progress windows, no bar; the bar then comes across the top of the screen.
check_startup_search() {
  local bar="" search="" pictured=0 x y w h
  demo_start_app "$demo/halvorn-new.out" "$build/apps/halvorn/halvorn"
  wait_for "the bar after a start without a project" 90 startup_look ||
    fail "no bar after a start without a project"
  [ -n "$search" ] || fail "no search progress window in a start without a project"
  [ $pictured = 1 ] || fail "the search progress window was shown but never painted"
  echo "Start-up without a project: the splash and \"Searching for inverters\", no bar;" \
    "screenshot $demo/startup-search.xwd"
  # The window manager frames the bar, and the bar stands across the top.
  wait_for "the bar's frame across the top of the screen" 20 on_top "$bar" ||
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

# Predicates of check_window_places on its variables (bar, expl, list, sw,
# sh, bb; x y w h are set to the frame looked at).
# The explorer inside the work area below the bar, with bb set afresh.
inside_below_bar() {
  read -r _ bb <<<"$(frame_rows "$bar")"
  inside "$1"
}
# The explorer and the work list arranged: neither maximised, both inside
# the work area, not in one place.
arranged_two() {
  ! wm_maximised "$expl" && inside "$expl" && inside "$list" && [ "$(frame_rect "$expl")" != "$(frame_rect "$list")" ]
}
# A shown explorer, not maximised, its frame's corner at "$1" ("x y").
explorer_at() {
  expl=$(xdotool search --onlyvisible --name '^Project explorer' 2>/dev/null | head -n 1) && [ -n "$expl" ] &&
    ! wm_maximised "$expl" && [ "$(frame_rect "$expl" | cut -d' ' -f1,2)" = "$1" ]
}
# The bar reserves no strip, and the work area is the whole screen.
reserves_nothing() {
  ! xprop -id "$bar" _NET_WM_STRUT_PARTIAL | grep -q = &&
    [ "$(xprop -root _NET_WORKAREA | sed 's/.*= //' | cut -d, -f1-4)" = "0, 0, $sw, $sh" ]
}
# The bar reserves the rows down to its frame's bottom (bb, set afresh).
reserves_strip() {
  read -r _ bb <<<"$(frame_rows "$bar")" &&
    [ "$(xprop -id "$bar" _NET_WM_STRUT_PARTIAL | sed 's/.*= //' | cut -d, -f3)" = " $bb" ]
}
# The explorer's frame fills the screen below the bar, not maximised by
# the window manager.
fills_below_bar() { [ "$(frame_rect "$expl")" = "0 $bb $sw $((sh - bb))" ] && ! wm_maximised "$expl"; }
# Maximises window $1 through the window manager and waits until it is.
maximise() {
  wmctrl -i -r "$1" -b add,maximized_vert,maximized_horz
  wait_for "\"$(xdotool getwindowname "$1")\" maximised" 20 wm_maximised "$1" || fail "the explorer is not maximised"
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
  wait_for "the explorer inside the work area below the bar" 20 inside_below_bar "$expl" ||
    fail "the explorer of a record at 2200,1300 has its frame $w x $h at $x,$y"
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
    maximise "$expl"
    downs=""
    for _ in $(seq $n); do downs="$downs Down"; done
    # shellcheck disable=SC2086
    menu_keys "$bar" alt+w $downs Return
    wait_for "Arrange $n" 20 arranged_two ||
      fail "Arrange $n: the explorer's frame $(frame_rect "$expl")$(wm_maximised "$expl" &&
        echo ' maximised'), the list's $(frame_rect "$list"), the work area from row $bb"
    # Nothing moves a frame out again after it came.
    holds_for "the frames of Arrange $n" 1 arranged_two ||
      fail "Arrange $n: frames $(frame_rect "$expl") and $(frame_rect "$list") (the work area from row $bb)"
    r1=$(frame_rect "$expl")
    r2=$(frame_rect "$list")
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
  maximise "$expl"
  shown=$(xdotool search --onlyvisible --name . 2>/dev/null || true)
  answer "$bar" ctrl+o
  open=$(new_window '^Open$' 30 DIALOG $shown) || fail "no file dialog after Ctrl+O"
  type_into "$open" "$demo/prefix/data/demo.pr5" "the file dialog"
  xdotool key Return
  wait_for "the explorer at its record's corner" 30 explorer_at "$rec_left $rec_top" ||
    fail "opened over a maximised explorer, the explorer's frame is at" \
      "$(frame_rect "$expl" | cut -d' ' -f1,2), its record says $rec_left $rec_top"
  echo "Explorer opened over a maximised one: frame at $rec_left,$rec_top as its record says"

  # The bar moved down reserves nothing (the window manager's work area is
  # the whole screen); moved back to the top it reserves its strip again.
  local l t
  read -r l _ t _ <<<"$(frame_extents "$bar")"
  xdotool windowmove "$bar" "$l" $((sh / 2))
  wait_for "the bar moved down to reserve nothing" 20 reserves_nothing ||
    fail "moved down, the bar reserves \"$(xprop -id "$bar" _NET_WM_STRUT_PARTIAL)\";" \
      "the work area is $(xprop -root _NET_WORKAREA | sed 's/.*= //' | cut -d, -f1-4)"
  echo "Bar moved down to row $((sh / 2)): no strut, the work area is the whole screen"
  # The program's own maximised window still goes below the bar, its frame
  # filling the rest of the screen.
  read -r _ bb <<<"$(frame_rows "$bar")"
  wmctrl -i -r "$expl" -b add,maximized_vert,maximized_horz
  wait_for "the maximised explorer below the moved bar" 20 fills_below_bar ||
    fail "maximised below the moved bar (to row $bb), the explorer's frame is" \
      "$(frame_rect "$expl")$(wm_maximised "$expl" && echo ', maximised by the window manager')"
  wait_painted "$expl" 30 "$demo/moved-bar.xwd" "the maximised explorer" || fail "the maximised explorer is not painted"
  take_screenshot "$demo/moved-bar.xwd" >/dev/null
  echo "Maximised explorer below the moved bar: frame $(frame_rect "$expl");" \
    "screenshot $demo/moved-bar.xwd"
  xdotool windowmove "$bar" "$l" "$t"
  wait_for "the bar back at the top to reserve its strip" 20 reserves_strip ||
    fail "back at the top, the bar (to row $bb) reserves" \
      "\"$(xprop -id "$bar" _NET_WM_STRUT_PARTIAL)\""
  echo "Bar back at the top: it reserves rows 0 to $bb"

  bar_menu Up Return
  wait_for "halvorn to end after Quit" 30 app_ended || fail "halvorn did not end after Quit"
  local status=0
  wait $app || status=$?
  [ "$status" = 0 ] || fail "exit status $status after Quit"
}

# Whether the frames of check_tiles' windows (expl, list, dwn) are the
# places $1 (sorted lines "x y width height"); sets got to them.
tiles_at() {
  local id
  got=$(for id in $expl $list $dwn; do frame_rect "$id"; done | sort) && [ "$got" = "$1" ]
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
  file_menu() { menu_keys "$bar" "$file_key" "$@"; }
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
      if [ $maximised = 1 ]; then maximise "$expl"; fi
      want=$(for k in 0 1 2; do
        case $n in
          0) echo "$((k * (aw / 3))) $bb $((aw / 3)) $ah" ;;
          1) echo "0 $((bb + k * (ah / 3))) $aw $((ah / 3))" ;;
          2) echo "$((20 * k)) $((bb + 20 * k)) 600 400" ;;
        esac
      done | sort)
      downs=""
      for _ in $(seq $n); do downs="$downs Down"; done
      # shellcheck disable=SC2086
      menu_keys "$bar" "$window_key" $downs Return
      wait_for "the tiles of Arrange $n in their places" 20 tiles_at "$want" ||
        fail "Arrange $n$([ $maximised = 1 ] && echo ' over a maximised explorer'):" \
          "the frames are" $got "- the places" $want "(explorer $(frame_rect "$expl"))"
      # Settled: nothing widens a tile after its place came.
      holds_for "the tiles of Arrange $n in their places" 1 tiles_at "$want" ||
        fail "Arrange $n: the frames went from their places to" $got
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
  wait_for "the explorer of a damaged record inside the work area" 20 inside "$expl" ||
    fail "the explorer of a damaged record has its frame $w x $h at $x,$y" \
      "(down to row $((y + h)) of $sh; the work area from row $bb)"
  echo "Explorer from a damaged record: frame $w x $h at $x,$y, inside the work area below the bar (rows $bb to $sh)"
  demo_kill_app
}

check_startup_search
check_window_places
check_tiles
check_damaged_record
