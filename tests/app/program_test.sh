#!/usr/bin/env bash
# The real program on the test session's display: it starts and shows its main window, Ctrl+Q
# writes the preferences and ends it with exit code 0, and a second start restores what the
# file holds.
set -euo pipefail
exe="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/session-helpers.sh"
prefs="$XDG_CONFIG_HOME/Tillowen Prefs"

run_and_quit() {
  "$exe" & local pid=$!
  pids+=("$pid")
  local w
  w=$(main_window) || fail "the main window did not show"
  activate "$w" || fail "the main window did not get the focus"
  xdo key --clearmodifiers ctrl+q || true
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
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
