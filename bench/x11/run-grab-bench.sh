#!/usr/bin/env bash
# Runs the grab benchmark on a 1920x1080 Xvfb of its own. Then grabs at 30 fps for a while, once
# with our grabber and once with ffmpeg's X11 grabber writing into nothing, and reports the CPU
# time of each process and of the X server, which does the copying for both.
#   bench/x11/run-grab-bench.sh <build dir> [seconds]
set -euo pipefail
build=${1:?build directory}
seconds=${2:-10}
bench=$(find "$build" -name x11_grab_bench -type f -perm -u+x | head -n 1)
[ -n "$bench" ] || { echo "x11_grab_bench not built in $build" >&2; exit 1; }

display=""
for n in $(seq 150 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -ac >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

# CPU seconds the X server has used so far (user + system).
server_cpu() {
  awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f", ($14 + $15) / hz }' "/proc/$xvfb/stat"
}
report_server() {
  awk -v a="$1" -v b="$2" -v w="$seconds" \
    'BEGIN { printf "    X server CPU meanwhile %.2f s = %.2f %% of one core\n", b - a, 100 * (b - a) / w }'
}

DISPLAY=$display "$bench"

before=$(server_cpu)
DISPLAY=$display "$bench" fps "$seconds"
report_server "$before" "$(server_cpu)"

if command -v ffmpeg >/dev/null; then
  out=$(mktemp)
  before=$(server_cpu)
  /usr/bin/time -f "%U %S %e" -o "$out" ffmpeg -hide_banner -loglevel error -f x11grab -framerate 30 \
    -video_size 1920x1080 -i "$display" -t "$seconds" -f null - </dev/null
  after=$(server_cpu)
  read -r user sys wall <"$out"
  rm -f "$out"
  awk -v u="$user" -v s="$sys" -v w="$wall" \
    'BEGIN { printf "ffmpeg x11grab 30 fps for %.1f s: process CPU %.2f s = %.2f %% of one core\n", w, u + s, 100 * (u + s) / w }'
  report_server "$before" "$after"
fi
