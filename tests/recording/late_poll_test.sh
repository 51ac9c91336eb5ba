#!/usr/bin/env bash
# The start/stop combination held and let go while the program could not look at the keyboard
# (stopped with SIGSTOP, as a machine too busy to run it would leave it) still starts a recording,
# and later stops it. A combination held while the region window is up, when nothing polls the
# keys, is not taken for a press: the recording accepted after it runs until the next one.
#   late_poll_test.sh <tillowen> <tw_pattern>
set -euo pipefail
exe="$1"; pattern="$2"
source "$(dirname "${BASH_SOURCE[0]}")/../support/session-helpers.sh"
hold_combination() { xdo keydown ctrl alt; sleep 0.3; xdo keyup ctrl alt; }
# Holds the combination while the program is stopped.
hold_while_stopped() {
  kill -STOP "$app"
  hold_combination
  kill -CONT "$app"
}

"$pattern" 0 0 800 600 & pids+=($!)
"$exe" & app=$!; pids+=($app)
main_window >/dev/null || fail "no main window"
sleep 0.5

hold_while_stopped
wait_for has_keyboard '^Screen$' || fail "the combination held while the program was stopped started nothing"
hold_combination
xdo key Return
wait_for hidden '^Screen$' || fail "Return did not accept the region"
sleep 2
hold_while_stopped
movie="$HOME/Desktop/Quorvane.mov"
wait_for visible '^Quorvane\.mov$' || fail "the combination held while the program was stopped did not stop the recording"
frames=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 \
  "$movie" | tr -d ',\n')
echo "frames: ${frames:-none}"
[ "${frames:-0}" -ge 10 ] || fail "the recording has ${frames:-no} frames: it stopped before the second press"
echo ok
