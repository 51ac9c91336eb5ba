#!/usr/bin/env bash
# The real program on the test session's display: it starts and shows its main window, Ctrl+Q
# writes the preferences and ends it with exit code 0, and a second start restores what the
# file holds.
set -euo pipefail
exe="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work/home"
mkdir -p "$XDG_CONFIG_HOME" "$HOME"
prefs="$XDG_CONFIG_HOME/Tillowen Prefs"
xdo() { timeout 5 xdotool "$@"; }

main_window() {
  for _ in $(seq 1 100); do
    local w
    w=$(xdo search --onlyvisible --name '^Tillowen' 2>/dev/null | head -1 || true)
    if [ -n "$w" ]; then echo "$w"; return 0; fi
    sleep 0.1
  done
  echo "the main window did not show" >&2
  return 1
}

# Gives the window the keyboard focus and waits until the window manager says it has it.
activate() {
  for _ in $(seq 1 20); do
    xdo windowactivate "$1" >/dev/null 2>&1 || true
    sleep 0.15
    [ "$(xdo getactivewindow 2>/dev/null || true)" = "$1" ] && return 0
  done
  echo "the main window did not get the focus" >&2
  return 1
}

run_and_quit() {
  "$exe" & local pid=$!
  local w
  w=$(main_window)
  activate "$w"
  xdo key --clearmodifiers ctrl+q || true
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then echo "Ctrl+Q did not end the program" >&2; kill -9 "$pid"; return 1; fi
  wait "$pid"
}

# First run: no preferences file yet; quitting writes one with the defaults.
run_and_quit
[ -f "$prefs" ] || { echo "no preferences file was written" >&2; exit 1; }
# The capture width is field 5: an Int32 at byte 21, 800 by default.
width() { od -An -tx1 -j21 -N4 "$prefs" | tr -d ' \n'; }
[ "$(width)" = "00000320" ] || { echo "capture width in the file is $(width), not 800" >&2; exit 1; }

# Second run: a capture width of 1234 in the file is restored and written back on quit.
printf '\x00\x00\x04\xd2' | dd of="$prefs" bs=1 seek=21 conv=notrunc status=none
cp "$prefs" "$work/first"
run_and_quit
[ "$(width)" = "000004d2" ] || { echo "capture width after the second run is $(width), not 1234" >&2; exit 1; }
# Bytes 25-32 (the window's place) may move with the window manager; everything else must match.
if ! cmp -s <(head -c 25 "$work/first") <(head -c 25 "$prefs") ||
   ! cmp -s <(tail -c +34 "$work/first") <(tail -c +34 "$prefs"); then
  echo "the second run did not restore what the file held" >&2
  exit 1
fi
echo "ok"
