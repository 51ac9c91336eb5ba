#!/usr/bin/env bash
# The end of the session while a recording runs.
#   session_end_test.sh signals <tillowen>
#     On the test session's display: SIGTERM, SIGHUP and SIGINT each quit as File > Quit does
#     (the movie is committed with its frames, the preferences are written, exit code 0); two
#     signals at once end the program at once, by the second one.
#   session_end_test.sh display <tillowen>
#     On an X server of its own, killed while a recording runs: the movie is committed with its
#     frames, the program ends with exit code 1, the preferences stay as they were, and nothing
#     touches freed memory (this case also runs under AddressSanitizer); a write to the server's
#     closed socket does not end the program by SIGPIPE. Then killed under the idle main window:
#     exit code 1 again, with no crash.
#   session_end_test.sh start <tillowen>
#     On an X server of its own, killed 0 to 50 ms after the Return that starts a recording with
#     sound, five times: the program ends with exit code 1 each time, never by a signal; the movie
#     is readable and the program says where it is saved, or there is none, and the program says
#     which movie was not kept, or no recording had begun.
#   session_end_test.sh pool <tw_lost_display>
#     The same X server killed just as the recording's frame pool makes its third shared-memory
#     segment, with every picture held up in the encoder as on a loaded machine: the program ends
#     within five seconds of the server, with exit code 1, the movie holds the two frames made
#     before, and the message says the server has gone.
#   session_end_test.sh toolkit <tw_lost_display>
#     The same X server killed just before a call on Qt's own connection, which is the first to
#     meet the break: the program's xcb calls as a recording starts, before its first frame, and
#     as F3 resizes the recorded rectangle under the camera frame, which return (the movie is
#     saved from the event loop, not inside Xlib); and Qt's own Xlib call as a window's title is
#     set during a recording, inside which the program ends (Xlib could not go on past it). The
#     program ends within five seconds with exit code 1 each time; the first leaves no movie and
#     says why, the others leave a readable movie and say where.
#   session_end_test.sh short <tillowen>
#     Very short recordings with sound from an input nobody else reads (the monitor of an output
#     that plays a tone, on a sound server of its own), the region window up until that input's
#     sound flows (the output no longer runs ahead of what it plays): ended by the start/stop keys and by the X server killed, 0.15 and 0.6 s after
#     the Return. Each movie has its sound, as long as its picture. Stopped before that input sent
#     its first sound, the program says so, and never that no sound came.
set -euo pipefail
mode="$1"; exe="$2"
source "$(dirname "${BASH_SOURCE[0]}")/../support/session-helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/private-xvfb.sh"
private_runtime_dir
prefs="$XDG_CONFIG_HOME/Tillowen Prefs"
movie="$HOME/Desktop/Quorvane.mov"

hold_combination() { xdo keydown ctrl alt; sleep 0.3; xdo keyup ctrl alt; }
frames_of() {
  ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$1" \
    2>/dev/null | tr -d ',\n'
}
# Starts the program with SIGINT and SIGHUP at their defaults (a script's background job has
# SIGINT ignored, and an ignored signal stays ignored); its standard error goes to $work/err. The
# arguments go to the program.
start_program() {
  env --default-signal=INT,HUP "$exe" "$@" 2>"$work/err" & app=$!
  pids+=($app)
  main_window >/dev/null || fail "the main window did not show"
  sleep 0.5
}
# Asks for a recording of the region the main window offers. With "seam", the program's seam may
# kill the server while xdotool still talks to it: xdotool's failure is then no failure of the
# test, and end_by_seam tells whether the server went.
press_record() {
  hold_combination
  wait_for has_keyboard '^Screen$' || fail "the region window did not take the keyboard"
  if [ "${1:-}" = seam ]; then
    xdo key Return 2>/dev/null || true
  else
    xdo key Return
  fi
}
# Starts a recording and lets it run about 1.5 seconds.
start_recording() {
  press_record
  wait_for test -e "$movie" || fail "the recording did not start"
  sleep 1.5
}
# The movie holds the frames of about two seconds of recording.
check_movie() {
  [ -s "$movie" ] || fail "$1: no movie in the save folder"
  local frames
  frames=$(frames_of "$movie" || true)
  echo "$1: ${frames:-no} frames"
  [ "${frames:-0}" -ge 10 ] || fail "$1: the movie is not readable or has ${frames:-no} frames"
  rm -f "$movie"
}
no_memory_fault() {
  if grep -q 'AddressSanitizer\|runtime error' "$work/err"; then
    cat "$work/err" >&2
    fail "$1: a memory fault"
  fi
}

# Our own X server, killed by the test or the program's test seam.
xvfb=""
server_pid=""
own_server() {
  start_xvfb "$work" 1280x800x24 || fail "no X server of our own: $(tail -3 "$work/xvfb.log")"
  server_pid=$xvfb_pid
  xvfb=$xvfb_display
}
# A killed server leaves its lock and socket.
remove_server_files() { rm -f "/tmp/.X${xvfb}-lock" "/tmp/.X11-unix/X${xvfb}"; }
kill_server() {
  kill -KILL "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  remove_server_files
}

# The program with its test seams, on our own server (see LostDisplayProgram.cpp).
start_seamed_program() { start_program "$server_pid" "$@"; }
# The server is killed by the program's seam; from then on the program has five seconds. Sets rc
# to its exit code.
end_by_seam() {
  local gone="" state
  for _ in $(seq 1 100); do
    state=$(awk '{ print $3 }' "/proc/$server_pid/stat" 2>/dev/null || echo gone)
    if [ "$state" = Z ] || [ "$state" = gone ]; then gone=yes; break; fi
    sleep 0.1
  done
  [ -n "$gone" ] || { cat "$work/err" >&2; fail "the X server was not killed $1"; }
  for _ in $(seq 1 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app" 2>/dev/null; then
    kill -9 "$app"
    fail "server killed $1: the program still ran five seconds after the X server died"
  fi
  rc=0
  wait "$app" || rc=$?
  wait "$server_pid" 2>/dev/null || true
  remove_server_files
  no_memory_fault "server killed $1"
}
# The call that found the break returned: the program did not end inside it.
returned() {
  grep -q "the query on Qt's connection returned" "$work/err" ||
    { cat "$work/err" >&2; fail "server killed $1: the program ended inside the call that found the break"; }
}

case "$mode" in
signals)
  for sig in TERM HUP INT; do
    rm -f "$prefs"
    start_program
    start_recording
    kill "-$sig" "$app"
    wait_for_end 30
    [ "$rc" = 0 ] || { cat "$work/err" >&2; fail "SIG$sig: exit code $rc, not 0"; }
    check_movie "SIG$sig"
    [ -s "$prefs" ] || fail "SIG$sig: the preferences were not written"
  done

  # Two signals before the event loop has seen the first: the second ends the program at once.
  rm -f "$prefs"
  start_program
  kill -STOP "$app"
  kill -TERM "$app"
  kill -HUP "$app"
  kill -CONT "$app"
  wait_for_end 30
  [ "$rc" = 129 ] || [ "$rc" = 143 ] || fail "a second signal: exit code $rc, not the signal's"
  [ ! -e "$prefs" ] || fail "a second signal: the preferences were written"
  ;;
display)
  # Preferences from a quit, which the lost display must leave as they are.
  own_server
  start_program
  kill -TERM "$app"
  wait_for_end 30
  [ "$rc" = 0 ] || fail "the first run did not quit: $rc"
  [ -s "$prefs" ] || fail "the first run wrote no preferences"
  cp "$prefs" "$work/prefs"

  start_program
  # A request written in the moment between the connection's check for input and the write, as
  # the server ends, gets EPIPE, not a SIGPIPE that would end the program unsaved. The moment
  # cannot be timed from here: the program is seen to catch the signal.
  caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$app/status")
  (( (16#$caught >> 12) & 1 )) || fail "a write to the server's closed socket would end the program"
  start_recording
  kill_server
  wait_for_end 30
  no_memory_fault "server killed during a recording"
  [ "$rc" = 1 ] || { cat "$work/err" >&2; fail "server killed during a recording: exit code $rc, not 1"; }
  check_movie "server killed during a recording"
  cmp -s "$prefs" "$work/prefs" || fail "the lost display changed the preferences"

  own_server
  start_program
  kill_server
  wait_for_end 30
  no_memory_fault "server killed under the main window"
  [ "$rc" = 1 ] || { cat "$work/err" >&2; fail "server killed under the main window: exit code $rc, not 1"; }
  ;;
start)
  for delay in 0 0.012 0.025 0.037 0.05; do
    own_server
    start_program
    press_record
    sleep "$delay"
    kill_server
    wait_for_end 30
    case="server killed ${delay}s after Return"
    no_memory_fault "$case"
    [ "$rc" = 1 ] || { cat "$work/err" >&2; fail "$case: exit code $rc, not 1"; }
    if [ -e "$movie" ]; then
      frames=$(frames_of "$movie" || true)
      echo "$case: ${frames:-no} frames"
      [ "${frames:-0}" -ge 1 ] || { cat "$work/err" >&2; fail "$case: the movie is not readable or has no frame"; }
      grep -qF "the movie is saved: $movie" "$work/err" ||
        { cat "$work/err" >&2; fail "$case: the program does not say where the movie is saved"; }
    elif grep -qF "$movie" "$work/err"; then
      echo "$case: no movie"
      grep -qF "before the recording's first frame: nothing was recorded, and \"$movie\" was not kept" "$work/err" ||
        { cat "$work/err" >&2; fail "$case: no movie, and the program does not say it was not kept"; }
    else
      echo "$case: no recording had begun"
    fi
    leftover=$(find "$HOME/Desktop" -mindepth 1 ! -path "$movie")
    [ -z "$leftover" ] || fail "$case: files left in the save folder: $leftover"
    rm -f "$movie"
  done
  ;;
pool)
  own_server
  start_seamed_program segment 3 400
  press_record
  end_by_seam "at a segment"
  [ "$rc" = 1 ] || { cat "$work/err" >&2; fail "server killed at a segment: exit code $rc, not 1"; }
  [ -s "$movie" ] || fail "server killed at a segment: no movie in the save folder"
  frames=$(frames_of "$movie" || true)
  echo "server killed at a segment: ${frames:-no} frames"
  [ "${frames:-0}" -ge 2 ] || { cat "$work/err" >&2; fail "server killed at a segment: the movie is not readable or has ${frames:-no} frames"; }
  grep -q 'the X server has gone' "$work/err" ||
    { cat "$work/err" >&2; fail "server killed at a segment: the message does not say the server has gone"; }
  ! grep -q 'refused' "$work/err" ||
    { cat "$work/err" >&2; fail "server killed at a segment: the message says the server refused something"; }
  ;;
toolkit)
  # Each row: the seam's arguments | what makes the call that meets the broken connection | where
  # the program ends (after: the call returns and the event loop saves; inside: Qt's Xlib call
  # cannot go on, and the save runs inside it) | the movie left | the case.
  rows=(
    "shape 1|the Return that starts a recording|after|none|as a recording starts"
    "shape 2|F3|after|kept|at a resize"
    "title|a window title|inside|kept|at a window title"
  )
  for row in "${rows[@]}"; do
    IFS='|' read -r seam call ends left case <<<"$row"
    own_server
    # shellcheck disable=SC2086
    start_seamed_program $seam
    if [ "$call" = "the Return that starts a recording" ]; then
      press_record seam
    else
      press_record
      wait_for test -e "$movie" || fail "$case: the recording did not start"
      sleep 1.5
      if [ "$call" = F3 ]; then
        # Held until the server goes: however slow the capture loop's passes, one of them sees
        # it. The server may go before xdotool is done with it.
        xdo keydown F3 2>/dev/null || true
      else
        kill -USR1 "$app"
      fi
    fi
    end_by_seam "$case"
    [ "$rc" = 1 ] || { cat "$work/err" >&2; fail "server killed $case: exit code $rc, not 1"; }
    if [ "$ends" = after ]; then
      returned "$case"
    else
      grep -q "a window title is set on Qt's connection" "$work/err" ||
        { cat "$work/err" >&2; fail "server killed $case: the window title was not set"; }
      ! grep -q "the window title call returned" "$work/err" ||
        { cat "$work/err" >&2; fail "server killed $case: the title call returned, so it was not the one to meet the break"; }
    fi
    if [ "$left" = none ]; then
      if compgen -G "$HOME/Desktop/*.mov" >/dev/null; then
        ls -l "$HOME/Desktop" >&2
        fail "server killed $case: an empty movie stays in the save folder"
      fi
      ! grep -q 'the movie is saved' "$work/err" ||
        { cat "$work/err" >&2; fail "server killed $case: the program says the movie is saved"; }
      grep -q 'before the recording.s first frame' "$work/err" ||
        { cat "$work/err" >&2; fail "server killed $case: the message does not say what happened"; }
    else
      grep -qF "the movie is saved: $movie" "$work/err" ||
        { cat "$work/err" >&2; fail "server killed $case: the program does not say where the movie is saved"; }
      check_movie "server killed $case"
    fi
  done
  ;;
short)
  sound="$work/pulse"
  mkdir -m 700 "$sound"
  cat >"$sound/default.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$sound/native
load-module module-null-sink sink_name=tw_alone sink_properties=device.description=Alone
load-module module-sine sink=tw_alone frequency=440
set-default-source tw_alone.monitor
PA
  export PULSE_RUNTIME_PATH="$sound" PULSE_STATE_PATH="$sound" PULSE_SERVER="unix:$sound/native"
  pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit --log-target=file:"$sound/log" \
    -F "$sound/default.pa" || fail "no sound server of our own"
  trap 'pulseaudio --kill 2>/dev/null || true; cleanup' EXIT
  durations() {
    for s in v:0 a:0; do
      ffprobe -v error -select_streams "$s" -show_entries stream=duration -of csv=p=0 "$movie" 2>/dev/null |
        tr -d ',\n'
      echo -n " "
    done
  }
  # The region window's time, how the recording ends, its length.
  # How far ahead of what it plays the output has rendered, in microseconds.
  ahead() { pactl list sinks | sed -n 's/^[[:space:]]*Latency: \([0-9]*\) usec.*/\1/p' | head -1; }
  ahead_below() { local a; a=$(ahead); [ -n "$a" ] && [ "$a" -lt "$1" ]; }
  for case in "flowing keys 0.15" "flowing keys 0.6" "flowing server 0.15" "flowing server 0.6" \
              "0.3s server 0.15"; do
    read -r up end after <<<"$case"
    name="region window up ${up/flowing/until the sound flows}, ended by the $end ${after}s after Return"
    own_server
    start_program
    hold_combination
    wait_for has_keyboard '^Screen$' || fail "$name: the region window did not take the keyboard"
    # The output idles two seconds ahead of what it plays until a reader asks for less: the sound
    # the input opened with the region window sends begins once the output has played what it had
    # rendered ahead, as the server tells (it then runs no more than a block ahead, still so a
    # moment later).
    if [ "$up" = flowing ]; then
      wait_for ahead_below 40000 || fail "$name: the output still runs $(ahead) us ahead"
      sleep 0.15
      wait_for ahead_below 40000 || fail "$name: the output still runs $(ahead) us ahead"
    else
      sleep "${up%s}"
    fi
    xdo key Return
    sleep "$after"
    if [ "$end" = keys ]; then
      hold_combination
      wait_for visible '^Tillowen' || fail "$name: the main window did not come back"
      kill -TERM "$app"
      wait_for_end 30
      [ "$rc" = 0 ] || { cat "$work/err" >&2; fail "$name: exit code $rc, not 0"; }
      kill_server
    else
      kill_server
      wait_for_end 30
      [ "$rc" = 1 ] || { cat "$work/err" >&2; fail "$name: exit code $rc, not 1"; }
    fi
    no_memory_fault "$name"
    read -r picture tone <<<"$(durations)"
    echo "$name: picture ${picture:-none} s, sound ${tone:-none} s"
    [ -n "$picture" ] || { cat "$work/err" >&2; fail "$name: no readable movie"; }
    ! grep -q 'No sound came' "$work/err" || { cat "$work/err" >&2; fail "$name: says no sound came"; }
    if [ -z "$tone" ] && [ "$up" != flowing ]; then
      # Stopped before the input's first sound: the message says so.
      grep -q "was captured after the recording ended" "$work/err" ||
        { cat "$work/err" >&2; fail "$name: no sound, and the program does not say why"; }
      rm -f "$movie"
      continue
    fi
    [ -n "$tone" ] || { cat "$work/err" >&2; fail "$name: the movie has no sound"; }
    awk -v p="$picture" -v t="$tone" 'BEGIN { exit !(t >= p - 0.05) }' ||
      fail "$name: the sound (${tone} s) is shorter than the picture (${picture} s)"
    rm -f "$movie"
  done
  ;;
*)
  fail "unknown case $mode"
  ;;
esac
echo ok
