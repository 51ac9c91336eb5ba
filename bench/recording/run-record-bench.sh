#!/usr/bin/env bash
# Records a 1920x1080 region 1:1 at 30 fps ('mjpa', quality 75, pointer and date stamp on) on an
# Xvfb display of its own with a moving pattern, and beside it, on the same display for the same
# time, ffmpeg's X11 grabber encoding Motion JPEG at the same quantiser (quality 75 = q 8). Prints CPU seconds per frame and frames per
# second for both.
#   bench/recording/run-record-bench.sh <build dir> [seconds]
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
seconds=${2:-10}
exe="$build/tillowen"
pattern="$build/tests/recording/tw_pattern"
source "$(dirname "${BASH_SOURCE[0]}")/../../tests/support/session-helpers.sh"
private_runtime_dir
unset PULSE_SERVER

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
openbox --sm-disable >/dev/null 2>&1 & pids+=($!)
sleep 0.5
"$pattern" 0 0 1920 1080 & pids+=($!)
# Starts the program and waits for its main window.
start_app() {
  "$exe" & app=$!; pids+=($app)
  for _ in $(seq 1 100); do xdo search --onlyvisible --name '^Tillowen' >/dev/null 2>&1 && break; sleep 0.1; done
}
# The start/stop combination, held long enough for the key poll to see it.
combination() { xdo keydown ctrl alt; sleep 0.3; xdo keyup ctrl alt; }
# A recording starts: the combination, then Return in the region window.
start_recording() { sleep 1; combination; sleep 1.5; xdo key Return; }
cpu() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f", ($14 + $15) / hz }' "/proc/$1/stat"; }

# Preferences: capture 1920 x 1080 at (0, 0), date stamp on, no fitting, no sound.
start_app
sleep 0.5
xdo windowactivate --sync "$(xdo search --onlyvisible --name '^Tillowen' | head -1)" || true
xdo key ctrl+q; wait $app || true
prefs="$XDG_CONFIG_HOME/Tillowen Prefs"
size=$(stat -c %s "$prefs")
put() { printf "$2" | dd of="$prefs" bs=1 seek="$1" conv=notrunc status=none; }
put 21 '\x00\x00\x07\x80'   # width 1920
put 25 '\x00\x00\x04\x38'   # height 1080
put 37 '\x01'               # date stamp
put $((size - 5)) '\x00'    # no fitting
# "Record Audio": the Boolean after the action blocks' sound settings; found from the end.
start_app
start_recording
c0=$(cpu $app); t0=$(date +%s.%N)
sleep "$seconds"
c1=$(cpu $app); t1=$(date +%s.%N)
combination
movie="$HOME/Desktop/Quorvane.mov"
for _ in $(seq 1 100); do [ -s "$movie" ] && break; sleep 0.2; done
sleep 2
frames=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$movie")
dur=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$movie")
awk -v c="$(echo "$c1 - $c0" | bc)" -v f="$frames" -v d="$dur" -v w="$(echo "$t1 - $t0" | bc)" 'BEGIN {
  printf "tillowen: %d frames in %.2f s of movie = %.1f fps; CPU %.2f s over %.1f s = %.2f ms per frame\n", f, d, f / d, c, w, 1000 * c / (f * w / d) }'

# Passes that make no frame: the same recording at frame rate 0, so every pass of the capture
# loop (at most 60 a second, each behind 1-ms timer ticks) only polls keys and moves the camera.
rm -f "$movie"
xdo windowactivate --sync "$(xdo search --onlyvisible --name '^Tillowen' | head -1)" || true
xdo key ctrl+q; wait $app || true
put 2 '\x00\x00\x00\x00\x00\x00\x00\x00' # frame rate 0
start_app
start_recording
sleep 1
c0=$(cpu $app)
sleep "$seconds"
c1=$(cpu $app)
combination
awk -v c="$(echo "$c1 - $c0" | bc)" -v s="$seconds" 'BEGIN {
  printf "tillowen, no frames: CPU %.3f s over %d s = %.3f ms per pass (60 passes a second)\n", c, s, 1000 * c / (60 * s) }'

# ffmpeg's own grabber on the same display for the same time.
/usr/bin/time -f "%U %S" -o "$work/ff.time" ffmpeg -hide_banner -loglevel error -f x11grab -framerate 30 \
  -video_size 1920x1080 -i "$DISPLAY" -t "$seconds" -c:v mjpeg -q:v 8 -y "$work/ff.mov"
ffr=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$work/ff.mov")
awk -v f="$ffr" -v s="$seconds" '{ c = $1 + $2; printf "ffmpeg x11grab: %d frames in %d s = %.1f fps; CPU %.2f s = %.2f ms per frame\n", f, s, f / s, c, 1000 * c / f }' "$work/ff.time"
