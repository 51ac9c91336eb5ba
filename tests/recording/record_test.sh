#!/usr/bin/env bash
# A whole recording on the test session's display: a moving pattern on screen, the start/stop
# combination held to start, Return to accept the region, about three seconds of recording, the
# combination again to stop. The movie in the save folder is a QuickTime file of the fitted size
# whose frames show the pattern moving and whose times follow the capture; it opens in a movie
# window. Then Escape in the region window cancels without a file.
#   record_test.sh <tillowen> <tw_pattern>
set -euo pipefail
exe="$1"; pattern="$2"
source "$(dirname "${BASH_SOURCE[0]}")/../support/session-helpers.sh"

"$pattern" 0 0 800 600 & pids+=($!)
"$exe" & app=$!; pids+=($app)
for _ in $(seq 1 100); do xdo search --onlyvisible --name '^Tillowen' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 0.5

hold_combination() { xdo keydown ctrl alt; sleep 0.3; xdo keyup ctrl alt; }

# Start with the combination; the region window comes up over the desktop and takes the keys.
hold_combination
wait_for has_keyboard '^Screen$' || fail "the region window did not take the keyboard"
xdo key Return
sleep 3
hold_combination
# The movie is committed at the stop and opened half a second later.
movie="$HOME/Desktop/Quorvane.mov"
wait_for visible '^Quorvane\.mov$' || fail "the movie did not open after the stop"
[ -s "$movie" ] || fail "no movie in the save folder"

info=$(ffprobe -v error -select_streams v:0 -count_frames \
  -show_entries stream=codec_name,width,height,nb_read_frames -of default=nw=1 "$movie")
echo "$info"
grep -q 'codec_name=mjpeg' <<<"$info" || fail "not Motion JPEG"
grep -q 'width=640' <<<"$info" && grep -q 'height=480' <<<"$info" || fail "not the fitted 640x480"
frames=$(sed -n 's/nb_read_frames=//p' <<<"$info")
[ "$frames" -ge 30 ] || fail "only $frames frames in about 3 s"

# The frame times follow the capture: increasing, spanning about the recording's length.
times=$(ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 "$movie")
last=$(tail -1 <<<"$times")
awk -v l="$last" 'BEGIN { exit !(l > 1.5 && l < 6) }' || fail "last frame at $last s"
sort -n -c <<<"$times" || fail "frame times not increasing"

# The pattern moves: the first and a later frame differ.
ffmpeg -v error -i "$movie" -vf "select=eq(n\,0)" -frames:v 1 -f rawvideo -pix_fmt gray "$work/a.raw"
ffmpeg -v error -i "$movie" -vf "select=eq(n\,$((frames / 2)))" -frames:v 1 -f rawvideo -pix_fmt gray "$work/b.raw"
cmp -s "$work/a.raw" "$work/b.raw" && fail "the frames do not change"

# Escape cancels a start: no second movie.
sleep 1
hold_combination
wait_for has_keyboard '^Screen$' || fail "the region window did not take the keyboard again"
xdo key Escape
wait_for hidden '^Screen$' || fail "Escape did not close the region window"
sleep 1
[ ! -e "$HOME/Desktop/Quorvane 02.mov" ] || fail "a cancelled start made a movie"
kill -0 "$app" || fail "the program ended"
echo ok
