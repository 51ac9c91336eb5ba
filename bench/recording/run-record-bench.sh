#!/usr/bin/env bash
# The recording's CPU per frame beside ffmpeg's X11 grabber doing the same job: the whole screen
# of an Xvfb display of each size recorded 1:1 at 30 fps into Motion JPEG A, 4:2:0 full range at
# quantiser 9 (our quality 75), the pointer drawn. Two screens for each size:
#   pattern  a moving test pattern; ours with the date stamp too;
#   text     a still page of small text in a few colours, as a busy desktop shows (about 280 kB a
#            frame at 1080p), the pointer in the bottom-right corner, no date stamp; both
#            recordings are compared with a lossless grab of the same screen (PSNR, in RGB).
# The two take turns (ours first in odd pairs, ffmpeg first in even ones) so that the load of a
# shared machine falls on both alike. Each run is measured over a window of `seconds` that starts
# a second into it: the CPU time of the recorder and of the X server (which makes the grabs for
# both), and the frames delivered. Each pair also measures the X server with no recorder over
# the same window (it still draws the screen): that idle CPU is taken away from the X server's
# CPU of both runs, so what remains is the share each recorder costs it. Prints each pair, then
# for each size and screen the medians of the ratios of CPU per frame (ours / ffmpeg), for the
# process alone and with the X server's share, with min and max, the rates, the X server's share
# per frame on each side, the size of a frame in both files and, for the text, the PSNR of both.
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

# The PSNR (RGB, dB) of a movie's frames against the lossless grab of the text screen.
psnr_of() {
  ffmpeg -hide_banner -nostats -i "$1" -loop 1 -i "$work/ref.png" \
    -lavfi "[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr=shortest=1" -f null - 2>&1 |
    sed -n 's/.*PSNR.* average:\([0-9.inf]*\).*/\1/p' | tail -1
}

# One of our recordings of the whole screen; prints "cpu xcpu fps bytes psnr".
ours() {
  local movie="$HOME/Desktop/Quorvane.mov" app c0 x0 c1 x1 f d q=0
  rm -f "$movie"
  "$exe" & app=$!
  main_window >/dev/null
  sleep 1
  combination; sleep 1.5; xdo key Return
  [ "$scene" = text ] && xdo mousemove "$((w - 1))" "$((h - 1))"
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
  [ "$scene" = text ] && q=$(psnr_of "$movie")
  echo "$(echo "$c1 - $c0" | bc) $(echo "$x1 - $x0" | bc) $(echo "$f / $d" | bc -l) $(echo "$(stat -c %s "$movie") / $f" | bc -l) ${q:-0}"
}

# ffmpeg's grabber on the same screen; prints "cpu xcpu fps bytes psnr".
theirs() {
  local out="$work/ff.mov" ff c0 x0 c1 x1 f d q=0
  [ "$scene" = text ] && xdo mousemove "$((w - 1))" "$((h - 1))"
  ffmpeg -hide_banner -loglevel error -f x11grab -framerate 30 -video_size "$size" -i "$DISPLAY" \
    -t $((seconds + 2)) -c:v mjpeg -tag:v mjpa -pix_fmt yuvj420p -q:v 9 -y "$out" </dev/null & ff=$!
  sleep 1
  c0=$(cpu $ff); x0=$(cpu $xvfb)
  sleep "$seconds"
  c1=$(cpu $ff); x1=$(cpu $xvfb)
  wait $ff
  f=$(frames_of "$out"); d=$(duration_of "$out")
  [ "$scene" = text ] && q=$(psnr_of "$out")
  echo "$(echo "$c1 - $c0" | bc) $(echo "$x1 - $x0" | bc) $(echo "$f / $d" | bc -l) $(echo "$(stat -c %s "$out") / $f" | bc -l) ${q:-0}"
}

# The X server's CPU over a window with no recorder; prints "xcpu".
idle() {
  local x0 x1
  x0=$(cpu $xvfb)
  sleep "$seconds"
  x1=$(cpu $xvfb)
  echo "$x1 - $x0" | bc
}

for size in "${sizes[@]}"; do
  w=${size%x*}; h=${size#*x}
  for scene in pattern text; do
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!; pids+=($xvfb)
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(cat "$work/display")"
  : >"$work/display"
  openbox --sm-disable >/dev/null 2>&1 & wm=$!; pids+=($wm)
  sleep 0.5
  if [ "$scene" = text ]; then
    "$pattern" 0 0 "$w" "$h" text & pat=$!
  else
    "$pattern" 0 0 "$w" "$h" & pat=$!
  fi
  pids+=($pat)
  # Preferences: capture the whole screen at (0, 0), no fitting, no sound; the date stamp on the
  # pattern only.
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
  if [ "$scene" = text ]; then put 37 '\x00'; else put 37 '\x01'; fi # date stamp
  put $((psize - 5)) '\x00'    # no fitting
  if [ "$scene" = text ]; then
    sleep 1
    ffmpeg -hide_banner -loglevel error -f x11grab -draw_mouse 0 -video_size "$size" -i "$DISPLAY" \
      -frames:v 1 -y "$work/ref.png" </dev/null
  fi

  : >"$work/pairs"
  for i in $(seq 1 "$pairs"); do
    for _ in 1 2 3; do
      if [ $((i % 2)) -eq 1 ]; then a=$(ours); b=$(theirs); else b=$(theirs); a=$(ours); fi
      [ "$a" != failed ] && break
      echo "$size $scene pair $i: our recording did not start; the pair is run again"
    done
    [ "$a" != failed ] || fail "our recording did not start three times"
    z=$(idle)
    echo "$a $b $z" >>"$work/pairs"
    # Fields: ours 1 cpu 2 xcpu 3 fps 4 bytes 5 psnr, ffmpeg 6-10 the same, 11 idle xcpu.
    awk -v s="$seconds" -v i="$i" -v z="$size $scene" '
      function share(x) { return x - $11 > 0 ? x - $11 : 0 }
      {
      printf "%s pair %d: ours %.2f ms/frame at %.1f fps (X server %.2f), ffmpeg %.2f ms/frame at %.1f fps (X server %.2f), X server idle %.1f%%: ratio %.2f, with the X server %.2f\n",
        z, i, 1000 * $1 / ($3 * s), $3, 1000 * share($2) / ($3 * s), 1000 * $6 / ($8 * s), $8,
        1000 * share($7) / ($8 * s), 100 * $11 / s, ($1 / $3) / ($6 / $8),
        (($1 + share($2)) / $3) / (($6 + share($7)) / $8) }' <<<"$a $b $z"
  done
  median() { sort -g | awk '{ r[NR] = $1 } END { printf "%.2f %.2f %.2f", NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2, r[1], r[NR] }'; }
  alone=$(awk '{ print ($1 / $3) / ($6 / $8) }' "$work/pairs" | median)
  withx=$(awk '{ a = $2 - $11 > 0 ? $2 - $11 : 0; b = $7 - $11 > 0 ? $7 - $11 : 0; print (($1 + a) / $3) / (($6 + b) / $8) }' "$work/pairs" | median)
  awk -v s="$seconds" -v z="$size $scene" -v alone="$alone" -v withx="$withx" '{
      a = $2 - $11 > 0 ? $2 - $11 : 0; b = $7 - $11 > 0 ? $7 - $11 : 0
      ox += a / $3; fx += b / $8; of += $3; ff += $8; ob += $4; fb += $9; oc += $1 / $3; fc += $6 / $8
      oq += $5; fq += $10 }
    END {
      split(alone, r, " "); split(withx, t, " ")
      printf "%s: CPU per frame ours / ffmpeg median %.2f (min %.2f, max %.2f), with the X server %.2f (min %.2f, max %.2f) over %d pairs; ours %.2f ms/frame at %.1f fps, ffmpeg %.2f ms/frame at %.1f fps; X server share %.2f vs %.2f ms/frame; bytes per frame %.0f vs %.0f kB",
        z, r[1], r[2], r[3], t[1], t[2], t[3], NR, 1000 * oc / (NR * s), of / NR, 1000 * fc / (NR * s), ff / NR,
        1000 * ox / (NR * s), 1000 * fx / (NR * s), ob / NR / 1e3, fb / NR / 1e3
      if (oq > 0) printf "; PSNR %.2f vs %.2f dB", oq / NR, fq / NR
      printf "\n" }' "$work/pairs"
  kill $pat $wm $xvfb 2>/dev/null || true
  wait $pat $wm $xvfb 2>/dev/null || true
  done
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
