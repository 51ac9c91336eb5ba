#!/usr/bin/env bash
# The recording's CPU per frame beside ffmpeg's X11 grabber doing the same job: the whole screen
# of an Xvfb display of each size (with a moving pattern) recorded 1:1 at 30 fps into Motion JPEG
# A, 4:2:0 full range at quantiser 9 (our quality 75), the pointer drawn; ours with the date stamp
# too. The two take turns (ours first in odd pairs, ffmpeg first in even ones) so that the load
# of a shared machine falls on both alike. Each run is measured over a window of `seconds` that
# starts a second into it: the CPU time of the recorder and of the X server (which makes the
# grabs for both), and the frames delivered. Prints each pair, then for each size the median of
# the ratios of CPU per frame (ours / ffmpeg) with min and max, the rates, the X server's CPU per frame on each side and the size of a frame in both files.
#   bench/recording/run-record-bench.sh <build dir> [seconds] [pairs] [sizes...]
#   (defaults: 10 s, 5 pairs, 1280x720 1920x1080 2560x1440)
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
seconds=${2:-10}
pairs=${3:-5}
shift $(($# < 3 ? $# : 3))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1280x720 1920x1080 2560x1440)
exe="$build/tillowen"
pattern="$build/tests/recording/tw_pattern"
source "$(dirname "${BASH_SOURCE[0]}")/../../tests/support/session-helpers.sh"
private_runtime_dir
unset PULSE_SERVER
hz=$(getconf CLK_TCK)
cpu() { awk -v hz="$hz" '{ printf "%.3f", ($14 + $15) / hz }' "/proc/$1/stat"; }
frames_of() { ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }
duration_of() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }
# The start/stop combination, held long enough for the key poll to see it.
combination() { xdo keydown ctrl alt; sleep 0.3; xdo keyup ctrl alt; }
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

# One of our recordings of the whole screen; prints "cpu xcpu fps bytes".
ours() {
  local movie="$HOME/Desktop/Quorvane.mov" app c0 x0 c1 x1 f d
  rm -f "$movie"
  "$exe" & app=$!
  main_window >/dev/null
  sleep 1
  combination; sleep 1.5; xdo key Return
  sleep 1
  c0=$(cpu $app); x0=$(cpu $xvfb)
  sleep "$seconds"
  c1=$(cpu $app); x1=$(cpu $xvfb)
  combination
  for _ in $(seq 1 100); do [ -s "$movie" ] && break; sleep 0.2; done
  sleep 2
  activate "$(main_window)" || true
  xdo key ctrl+q || true
  for _ in $(seq 1 50); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
  kill $app 2>/dev/null || true
  wait $app 2>/dev/null || true
  [ -s "$movie" ] || { echo failed; return; } # the start did not take: the pair is run again
  f=$(frames_of "$movie"); d=$(duration_of "$movie")
  echo "$(echo "$c1 - $c0" | bc) $(echo "$x1 - $x0" | bc) $(echo "$f / $d" | bc -l) $(echo "$(stat -c %s "$movie") / $f" | bc -l)"
}

# ffmpeg's grabber on the same screen; prints "cpu xcpu fps bytes".
theirs() {
  local out="$work/ff.mov" ff c0 x0 c1 x1 f d
  ffmpeg -hide_banner -loglevel error -f x11grab -framerate 30 -video_size "$size" -i "$DISPLAY" \
    -t $((seconds + 2)) -c:v mjpeg -tag:v mjpa -pix_fmt yuvj420p -q:v 9 -y "$out" </dev/null & ff=$!
  sleep 1
  c0=$(cpu $ff); x0=$(cpu $xvfb)
  sleep "$seconds"
  c1=$(cpu $ff); x1=$(cpu $xvfb)
  wait $ff
  f=$(frames_of "$out"); d=$(duration_of "$out")
  echo "$(echo "$c1 - $c0" | bc) $(echo "$x1 - $x0" | bc) $(echo "$f / $d" | bc -l) $(echo "$(stat -c %s "$out") / $f" | bc -l)"
}

for size in "${sizes[@]}"; do
  w=${size%x*}; h=${size#*x}
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!; pids+=($xvfb)
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(cat "$work/display")"
  : >"$work/display"
  openbox --sm-disable >/dev/null 2>&1 & wm=$!; pids+=($wm)
  sleep 0.5
  "$pattern" 0 0 "$w" "$h" & pat=$!; pids+=($pat)
  # Preferences: capture the whole screen at (0, 0), date stamp on, no fitting, no sound.
  rm -rf "$XDG_CONFIG_HOME"/*
  "$exe" & app=$!
  main_window >/dev/null; sleep 0.5
  activate "$(main_window)" || true
  xdo key ctrl+q; wait $app || true
  prefs="$XDG_CONFIG_HOME/Tillowen Prefs"
  psize=$(stat -c %s "$prefs")
  put() { printf "$2" | dd of="$prefs" bs=1 seek="$1" conv=notrunc status=none; }
  put 21 "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' 0 0 $((w >> 8)) $((w & 255)))"
  put 25 "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' 0 0 $((h >> 8)) $((h & 255)))"
  put 37 '\x01'                # date stamp
  put $((psize - 5)) '\x00'    # no fitting

  : >"$work/pairs"
  for i in $(seq 1 "$pairs"); do
    for _ in 1 2 3; do
      if [ $((i % 2)) -eq 1 ]; then a=$(ours); b=$(theirs); else b=$(theirs); a=$(ours); fi
      [ "$a" != failed ] && break
      echo "$size pair $i: our recording did not start; the pair is run again"
    done
    [ "$a" != failed ] || fail "our recording did not start three times"
    echo "$a $b" >>"$work/pairs"
    awk -v s="$seconds" -v i="$i" -v z="$size" '{
      printf "%s pair %d: ours %.2f ms/frame at %.1f fps (X server %.2f), ffmpeg %.2f ms/frame at %.1f fps (X server %.2f): ratio %.2f\n",
        z, i, 1000 * $1 / ($3 * s), $3, 1000 * $2 / ($3 * s), 1000 * $5 / ($7 * s), $7, 1000 * $6 / ($7 * s),
        ($1 / $3) / ($5 / $7) }' <<<"$a $b"
  done
  ratios=$(awk '{ print ($1 / $3) / ($5 / $7) }' "$work/pairs" | sort -g | tr '\n' ' ')
  awk -v s="$seconds" -v z="$size" -v ratios="$ratios" '{
      ox += $2 / $3; fx += $6 / $7; of += $3; ff += $7; ob += $4; fb += $8; oc += $1 / $3; fc += $5 / $7 }
    END {
      n = split(ratios, r, " ")
      med = n % 2 ? r[(n + 1) / 2] : (r[n / 2] + r[n / 2 + 1]) / 2
      printf "%s: CPU per frame ours / ffmpeg median %.2f (min %.2f, max %.2f) over %d pairs; ours %.2f ms/frame at %.1f fps, ffmpeg %.2f ms/frame at %.1f fps; X server %.2f vs %.2f ms/frame; bytes per frame %.0f vs %.0f kB\n",
        z, med, r[1], r[n], n, 1000 * oc / (NR * s), of / NR, 1000 * fc / (NR * s), ff / NR, 1000 * ox / (NR * s),
        1000 * fx / (NR * s), ob / NR / 1e3, fb / NR / 1e3 }' "$work/pairs"
  kill $pat $wm $xvfb 2>/dev/null || true
  wait $pat $wm $xvfb 2>/dev/null || true
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
