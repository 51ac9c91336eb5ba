#!/usr/bin/env bash
# A preferences file whose save folder ends in a zero byte names no folder the system can see
# (it sees the path without the zero). The real program on the test session's display records
# with the start/stop combination; the movie goes to the Desktop, as for a folder that cannot be
# found, and the folder the path almost names is left as it was:
#   empty   an empty folder (it was once deleted and replaced by the movie)
#   files   a folder holding a file
set -euo pipefail
exe="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/session-helpers.sh"
private_runtime_dir
prefs="$XDG_CONFIG_HOME/Tillowen Prefs"

# The preferences up to the save folder, cut short after it (the rest keep their defaults):
# version 1, 30 fps, "mjpa", quality 75, capture 320 x 240, the main window at (100, 100), no date,
# Command+Option to start and stop, a fixed camera at (0, 0), the 96 reserved bytes, then the
# save folder as a short string.
write_prefs() {
  local folder="$1"
  {
    printf '\x00\x01\x40\x3e\x00\x00\x00\x00\x00\x00'
    printf '\x00\x00\x00\x04mjpa\x00\x00\x4b'
    printf '\x00\x00\x01\x40\x00\x00\x00\xf0\x00\x00\x00\x64\x00\x00\x00\x64'
    printf '\x00\x01\x01\x00\x00\x00\x00'
    head -c 104 /dev/zero
    printf "\\x$(printf %02x $((${#folder} + 1)))%s\\x00" "$folder"
  } >"$prefs"
}

hold_combination() { xdo keydown ctrl alt; sleep 0.3; xdo keyup ctrl alt; }

for case in empty files; do
  folder="$work/$case/Movies"
  mkdir -p "$folder"
  [ "$case" = files ] && echo "the user's notes" >"$folder/notes.txt"
  before=$(ls -la --time-style=full-iso "$folder"; find "$folder" -type f -exec md5sum {} +)
  write_prefs "$folder"
  rm -f "$HOME/Desktop/Quorvane.mov"

  "$exe" >"$work/$case.log" 2>&1 & app=$!; pids+=("$app")
  main_window >/dev/null || fail "$case: the main window did not show"
  sleep 0.5
  hold_combination
  wait_for has_keyboard '^Screen$' || fail "$case: the region window did not take the keyboard"
  xdo key Return
  sleep 2
  hold_combination
  movie="$HOME/Desktop/Quorvane.mov"
  # The movie is committed at the stop and then opened in its window.
  wait_for visible '^Quorvane\.mov' || fail "$case: the movie did not open after the stop"
  kill -0 "$app" 2>/dev/null || fail "$case: the program ended"
  kill "$app"; wait "$app" 2>/dev/null || true

  [ -d "$folder" ] || fail "$case: the folder was replaced"
  after=$(ls -la --time-style=full-iso "$folder"; find "$folder" -type f -exec md5sum {} +)
  [ "$before" = "$after" ] || fail "$case: the folder was changed"
  [ -s "$movie" ] || { cat "$work/$case.log" >&2; fail "$case: no movie on the Desktop"; }
  codec=$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 "$movie" || true)
  [ "$codec" = mjpeg ] || fail "$case: the movie on the Desktop does not play"
done
echo "ok"
