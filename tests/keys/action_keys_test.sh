#!/usr/bin/env bash
# Action keys set as a user sets them, in the real program on the test session's display: in
# "Action Keys..." the F1 editor gets its width and height switches ticked and 400 and 300 typed,
# the F2 editor its "Cursor Visibility" switch ticked with the pointer left hidden. A recording
# of an 800 x 600 moving pattern (fitted into 640 x 480) with F1 and then F2 held shows a grab of
# 400 x 300 from F1 on (the pattern's 40-pixel bar twice as wide in the frame) and no pointer from
# F2 on. Then a cursor file is chosen in the cursor list, the program quits and starts again, and
# F2 hides that cursor in the next recording, also after F2's editor was left with OK again.
#   action_keys_test.sh <tillowen> <tw_pattern>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/session-helpers.sh"
# A copy of the program with a folder of its own, so its cursor folder is this test's.
mkdir "$work/app"
cp "$1" "$work/app/tillowen"
ln -s "$(cd "$(dirname "$1")" && pwd)/resources" "$work/app/resources"
exe="$work/app/tillowen"

"$2" 0 0 800 600 & pids+=($!)
gone() { ! xdo search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
hold() { xdo keydown "$@"; sleep 0.3; xdo keyup "$@"; }

quit_program() {
  activate "$main" || fail "the main window does not get the keyboard"
  xdo key ctrl+q
  for _ in $(seq 1 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "the program did not quit"
  wait "$app" || true
}

# "Action Keys...", the "Set Action..." button of the key's row, then the editor as `edit` says.
edit_key() {
  local row=$1 edit=$2
  activate "$main" || fail "the main window does not get the keyboard"
  click "$main" 123 $((418 + menu))
  local keys actions
  keys=$(window "Set Action Keys")
  click "$keys" 100 $((26 + 34 * row))
  actions=$(window "Actions")
  activate "$actions" || true
  "$edit" "$actions"
  click "$actions" 330 336 # OK
  wait_for gone "Actions" || fail "the editor stayed open"
  click "$keys" 268 246 # Done
  wait_for gone "Set Action Keys" || fail "Set Action Keys stayed open"
}
f1_size() {
  click "$1" 15 62; click "$1" 15 98 # the width and height switches
  click "$1" 169 62; xdo key ctrl+a; xdo type 400
  click "$1" 169 98; xdo key ctrl+a; xdo type 300
}
f2_hidden() { click "$1" 15 260; } # the "Cursor Visibility" switch; the pointer stays unticked
unchanged() { :; }

# A recording with the pointer at (20, 20) and the keys held in turn, a second apart. Prints, one
# line a frame, the dark pixels of the frame's top-left 64 x 64 (the pointer) and the bright
# pixels of its row 5 (the bar's width).
record() {
  activate "$main" || fail "the main window does not get the keyboard"
  xdo mousemove 20 20
  local before after movie
  before=$(ls "$HOME/Desktop")
  hold ctrl alt
  wait_for has_keyboard '^Screen$' || fail "the region window did not take the keyboard"
  xdo key Return
  sleep 1
  for key in "$@"; do hold "$key"; sleep 1; done
  hold ctrl alt
  movie=""
  for _ in $(seq 1 100); do
    after=$(comm -13 <(echo "$before") <(ls "$HOME/Desktop"))
    if [ -n "$after" ] && xdo search --onlyvisible --name "${after%.mov}" >/dev/null 2>&1; then
      movie="$HOME/Desktop/$after"; break
    fi
    sleep 0.1
  done
  [ -n "$movie" ] || fail "no movie window after the stop"
  main=$(main_window) || fail "no main window after the stop"
  local frames
  frames=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$movie")
  paste -d' ' \
    <(ffmpeg -v error -i "$movie" -fps_mode passthrough -vf format=gray,crop=64:64:0:0 -f rawvideo - |
        od -An -v -tu1 -w4096 | awk '{ n = 0; for (i = 1; i <= NF; i++) if ($i < 25) n++; print n }') \
    <(ffmpeg -v error -i "$movie" -fps_mode passthrough -vf format=gray,crop=640:1:0:5 -f rawvideo - |
        od -An -v -tu1 -w640 | awk '{ n = 0; for (i = 1; i <= NF; i++) if ($i > 150) n++; print n }') |
    head -n "$frames"
}

# Frames in order: the pointer shown (at least `shown` dark pixels, nearly always: the bar passing
# under it takes some) until a frame from which on none shows; with `wide` set, the bar narrow (at most 40 pixels) until a frame from which on it
# is wide whenever it is whole in the row, before the pointer goes.
check() {
  local name=$1 stats=$2 shown=$3 wide=$4
  awk -v shown="$shown" -v wide="$wide" -v name="$name" '
    { dark[NR] = $1; bar[NR] = $2 }
    END {
      for (h = NR + 1; h > 1 && dark[h - 1] == 0; h--) {}
      if (h > NR - 10) { print name ": the pointer never went for good"; exit 1 }
      if (h < 10) { print name ": the pointer went at frame " h; exit 1 }
      for (i = 1; i < h; i++) if (dark[i] < shown) missing++
      if (missing > (h - 1) / 10) { print name ": no pointer in " missing " of " h - 1 " frames"; exit 1 }
      if (wide) {
        for (w = 1; w <= NR && bar[w] <= 40; w++) {}
        if (w >= h) { print name ": the bar never widened before the pointer went"; exit 1 }
        if (w < 10) { print name ": the bar widened at frame " w; exit 1 }
      }
    }' <<<"$stats" || { echo "$stats" | tr '\n' ' ' >&2; echo >&2; fail "$name"; }
}

start_program
advanced # opens the part with "Action Keys..."
edit_key 0 f1_size
edit_key 1 f2_hidden
check "F1 then F2" "$(record F1 F2)" 5 1

# A cursor file, 16 x 16 black and opaque, chosen in the cursor list.
mkdir -p "$work/app/Cursors"
{ head -c 16 /dev/zero; printf '\0\020\0\020'; head -c 1536 /dev/zero; } >"$work/app/Cursors/Black.kvz"
activate "$main" || fail "the main window does not get the keyboard"
click "$main" 159 $((278 + menu))
list=$(window "Cursor List")
xdo windowmove "$list" 850 150 # off the pattern
sleep 0.3
activate "$list" || fail "the cursor list does not get the keyboard"
click "$list" 60 56
click "$list" 207 326 # Select
wait_for gone "Cursor List" || fail "the cursor was not taken"
quit_program

start_program
advanced # opens the part with "Action Keys..."
check "F2 after a restart" "$(record F2)" 100 0
edit_key 1 unchanged
check "F2 set again" "$(record F2)" 100 0
quit_program
echo ok
