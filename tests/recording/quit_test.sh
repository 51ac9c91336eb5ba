#!/usr/bin/env bash
# The monitor window and quitting, on the test session's display. The monitor is switched on
# before the first recording: it stays on screen while the recording runs and after it, and the
# movie window opened after the stop gets the keyboard. The monitor is a view that takes no keys:
# a second recording is ended by a click into it, which brings the program forward, and Ctrl+Q
# then ends the program, with the movie committed with its frames.
#   quit_test.sh <tillowen> <tw_pattern>
set -euo pipefail
exe="$1"; pattern="$2"
source "$(dirname "${BASH_SOURCE[0]}")/../support/session-helpers.sh"
active_name() { xdo getactivewindow getwindowname 2>/dev/null || true; }
active_is() { [ "$(active_name)" = "$1" ]; }
hold_combination() { xdo keydown ctrl alt; sleep 0.3; xdo keyup ctrl alt; }
frames_of() {
  ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$1" \
    2>/dev/null | tr -d ',\n'
}

"$pattern" 0 0 800 600 & pids+=($!)
"$exe" & app=$!; pids+=($app)
wait_for visible '^Tillowen$' || fail "no main window"
sleep 0.5

# Window > Capture Monitor from the main window.
activate "$(main_window)" || fail "the main window did not get the keyboard"
xdo key ctrl+0
wait_for visible '^Monitor$' || fail "the monitor did not show"

# First recording: the monitor is back once the region window has gone.
hold_combination
wait_for has_keyboard '^Screen$' || fail "the region window did not take the keyboard"
xdo key Return
wait_for visible '^Monitor$' || fail "the monitor is not shown during the first recording"
sleep 1
hold_combination
movie="$HOME/Desktop/Quorvane.mov"
wait_for visible '^Quorvane\.mov$' || fail "the movie did not open"
wait_for active_is "Quorvane.mov" || fail "the keyboard is with '$(active_name)', not the new movie"
wait_for visible '^Monitor$' || fail "the monitor is not shown after the first recording"

# Second recording, ended by a click into the monitor window, then Ctrl+Q.
activate "$(main_window)" || fail "the main window did not get the keyboard back"
sleep 0.5
hold_combination
wait_for has_keyboard '^Screen$' || fail "the region window did not take the keyboard for the second recording"
xdo key Return
sleep 2
wait_for visible '^Monitor$' || fail "the monitor is not shown during the second recording"
xdo search --onlyvisible --name '^Monitor$' mousemove --window %1 100 100 click 1
wait_for visible '^Quorvane 02\.mov$' || fail "a click in the monitor did not stop the recording"
wait_for active_is "Quorvane 02.mov" || fail "the keyboard is with '$(active_name)', not the new movie"
xdo key ctrl+q
for _ in $(seq 1 300); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "Ctrl+Q did not end the program"
second="$HOME/Desktop/Quorvane 02.mov"
[ -s "$second" ] || fail "no movie from the recording ended by the click"
frames=$(frames_of "$second" || true)
echo "frames in the movie ended by the click: ${frames:-none}"
[ "${frames:-0}" -ge 20 ] || fail "the movie ended by the click is not readable or has ${frames:-no} frames"
echo ok
