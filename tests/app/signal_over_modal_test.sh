#!/usr/bin/env bash
# The end of the session with a modal window open, in the real program on the test session's
# display: for each window in the table, opened as a user opens it and changed where it has
# something to change, SIGTERM, SIGHUP or SIGINT ends the program within five seconds with exit
# code 0, and the preferences are byte for byte those of a plain quit: nothing a window held was
# kept. A cursor being made in the cursor editor, four windows deep, leaves no cursor file.
#   signal_over_modal_test.sh <tillowen>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/session-helpers.sh"
private_runtime_dir
# A copy of the program with a folder of its own, so its cursor folder is this test's.
mkdir "$work/app"
cp "$1" "$work/app/tillowen"
ln -s "$(cd "$(dirname "$1")" && pwd)/resources" "$work/app/resources"
exe="$work/app/tillowen"
prefs="$XDG_CONFIG_HOME/Tillowen Prefs"
movie="$work/Clip.mov"
ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=10 -t 2 -c:v mjpeg "$movie"

# The program's standard error, where it says which signal it saw.
program_err="$work/err"

start_stop_keys() {
  advanced
  click "$main" 123 $((387 + menu))
  local w; w=$(window "Start/Stop Capture")
  click "$w" 60 132 # Shift ticked
}
# Action Keys > F1's editor > its cursor list > a new cursor, named.
cursor_editor_in_action_keys() {
  advanced
  click "$main" 123 $((418 + menu))
  local keys actions list editor
  keys=$(window "Set Action Keys")
  click "$keys" 100 26
  actions=$(window "Actions")
  click "$actions" 15 62 # the width switch
  click "$actions" 160 293
  list=$(window "Cursor List")
  click "$list" 50 23
  editor=$(window "New Cursor")
  click "$editor" 215 27
  xdo type Unsaved
}
capture_settings() {
  click "$main" 168 $((28 + menu))
  window "Capture Settings" >/dev/null
}
sound_settings() {
  click "$main" 175 $((211 + menu))
  window "Sound Settings" >/dev/null
}
region() {
  click "$main" 175 $((326 + menu))
  window "Screen" >/dev/null
}
movie_window() {
  local w; w=$(window "Clip.mov")
  activate "$w" || fail "$case_name: the movie window does not get the keyboard"
  echo "$w"
}
full_screen() {
  movie_window >/dev/null
  xdo key ctrl+f
  window "Full Screen" >/dev/null
}
# Edit > Change Segment Speed... over the whole movie, 50 typed. The movie window, as wide as
# the movie, has Edit last in the first row of its menu bar; the command is the menu's last.
speed_dialog() {
  local w; w=$(movie_window)
  xdo key ctrl+a
  click "$w" 116 10
  xdo key Up Return
  window "Change Speed..." >/dev/null
  xdo key ctrl+a
  xdo type 50
}

# The preferences of a plain quit, which no case may change.
case_name="plain quit"
start_program
kill -TERM "$app"
wait_for_end 5
[ "$rc" = 0 ] || fail "a plain quit: exit code $rc"
[ -s "$prefs" ] || fail "a plain quit wrote no preferences"
cp "$prefs" "$work/prefs"

#        name                          signal  opens                          program arguments
cases=("Start/Stop Capture"            TERM    start_stop_keys                ""
       "New Cursor in Action Keys"     HUP     cursor_editor_in_action_keys   ""
       "Capture Settings"              INT     capture_settings               ""
       "Sound Settings"                TERM    sound_settings                 ""
       "Set Region"                    TERM    region                         ""
       "Full Screen"                   TERM    full_screen                    "$movie"
       "Change Speed"                  HUP     speed_dialog                   "$movie")
for ((i = 0; i < ${#cases[@]}; i += 4)); do
  case_name=${cases[i]}
  signal=${cases[i + 1]}
  if [ -n "${cases[i + 3]}" ]; then start_program "${cases[i + 3]}"; else start_program; fi
  "${cases[i + 2]}"
  kill "-$signal" "$app"
  wait_for_end 5
  grep -q "SIG$signal: quitting" "$work/err" || { cat "$work/err" >&2; fail "$case_name: the signal was not seen"; }
  [ "$rc" = 0 ] || { cat "$work/err" >&2; fail "$case_name, SIG$signal: $rc"; }
  cmp -s "$prefs" "$work/prefs" || fail "$case_name: the preferences changed"
  echo "$case_name: SIG$signal ended the program"
done
if compgen -G "$work/app/Cursors/Unsaved*" >/dev/null; then
  fail "the cursor being made was saved"
fi
echo ok
