#!/usr/bin/env bash
# The real program on the test session's display: it starts and shows its main window, Ctrl+Q
# writes the preferences and ends it with exit code 0, and a second start restores what the
# first one wrote.
set -euo pipefail
exe="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work/home"
mkdir -p "$XDG_CONFIG_HOME" "$HOME"
prefs="$XDG_CONFIG_HOME/Tillowen Prefs"

main_window() {
  for _ in $(seq 1 100); do
    local w
    w=$(xdotool search --onlyvisible --name '^Tillowen' 2>/dev/null | head -1 || true)
    if [ -n "$w" ]; then echo "$w"; return 0; fi
    sleep 0.1
  done
  echo "the main window did not show" >&2
  return 1
}

quit_with_ctrl_q() {
  local pid=$1 w
  w=$(main_window)
  xdotool windowactivate --sync "$w" >/dev/null 2>&1 || true
  sleep 0.3
  xdotool key --clearmodifiers ctrl+q
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then echo "Ctrl+Q did not end the program" >&2; kill "$pid"; return 1; fi
  wait "$pid"
}

# First run: no preferences file yet. Type a capture width, then quit.
"$exe" & pid=$!
w=$(main_window)
xdotool windowactivate --sync "$w" >/dev/null 2>&1 || true
sleep 0.3
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 1234
quit_with_ctrl_q "$pid"
[ -f "$prefs" ] || { echo "no preferences file was written" >&2; exit 1; }
# The capture width is field 5: an Int32 at byte 21.
width=$(od -An -tx1 -j21 -N4 "$prefs" | tr -d ' \n')
[ "$width" = "000004d2" ] || { echo "capture width in the file is $width, not 1234" >&2; exit 1; }
cp "$prefs" "$work/first"

# Second run: it restores the file, and quitting at once writes the same settings back.
"$exe" & pid=$!
quit_with_ctrl_q "$pid"
# Bytes 25-32 (window place) may move with the window manager; everything else must match.
if ! cmp -s <(head -c 25 "$work/first") <(head -c 25 "$prefs") ||
   ! cmp -s <(tail -c +34 "$work/first") <(tail -c +34 "$prefs"); then
  echo "the second run did not restore what the first one wrote" >&2
  cmp "$work/first" "$prefs" || true
  exit 1
fi
echo "ok"
