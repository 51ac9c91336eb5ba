#!/usr/bin/env bash
# One running copy per user, with the real program on the test session's display:
#   - a second start with a movie hands it to the running copy, which opens it, and ends with 0
#     without touching the running copy's scratch folder;
#   - a running copy that does not answer: a later start says so and ends with 1;
#   - a main window hidden by its close box while another program was in front comes back;
#   - the socket left by a killed copy never blocks the next start;
#   - a runtime folder others can write is reported and not used;
#   - a named pipe handed over is refused with its reason, and the copy goes on answering;
#   - a crowd of idle connections is capped, running out of descriptors rests the listener
#     instead of spinning a core, and a real second start is still served.
set -euo pipefail
exe="$1"
closebox="$2"
idleclients="$3"
kill_signal=KILL
source "$(dirname "${BASH_SOURCE[0]}")/../support/session-helpers.sh"
private_runtime_dir

movie="$work/Handed Over.mov"
ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=10 -t 1 -c:v mjpeg "$movie"
cp "$movie" "$work/Second.mov"

# The visible windows of a process whose title matches.
windows() { xdo search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null || true; }
wait_window() {
  for _ in $(seq 1 300); do
    local w; w=$(windows "$1" "$2" | head -1)
    if [ -n "$w" ]; then echo "$w"; return 0; fi
    sleep 0.1
  done
  return 1
}
wait_gone() {
  for _ in $(seq 1 150); do [ -z "$(windows "$1" "$2")" ] && return 0; sleep 0.1; done
  return 1
}
# Starts a later copy with these arguments; its exit code, or 124 when it did not end.
second_start() { local rc=0; timeout 30 "$exe" "$@" >"$work/second.log" 2>&1 || rc=$?; echo "$rc"; }

"$exe" & first=$!; pids+=("$first")
main=$(wait_window "$first" '^Tillowen') || fail "the first copy showed no main window"

# The running copy's scratch folder (it holds a recording's sound) must survive a second start.
scratch="$XDG_CONFIG_HOME/Quorvane Scratch"
mkdir -p "$scratch"; echo "sound of the recording" >"$scratch/marker"

# Another program in front, then the main window's close box: the main window hides.
xmessage -title "Another Program" "another program" 2>/dev/null & other=$!; pids+=("$other")
ow=""
for _ in $(seq 1 50); do ow=$(xdo search --onlyvisible --name '^Another Program$' 2>/dev/null | head -1 || true); [ -n "$ow" ] && break; sleep 0.1; done
[ -n "$ow" ] || fail "the other program showed no window"
activate "$ow" || fail "the other program did not come to the front"
sleep 0.3
"$closebox" "$main"
wait_gone "$first" '^Tillowen' || fail "the close box did not hide the main window"

rc=$(second_start "$movie")
[ "$rc" = 0 ] || { cat "$work/second.log" >&2; fail "the second start ended with $rc, not 0"; }
wait_window "$first" 'Handed Over\.mov' >/dev/null || fail "the running copy did not open the handed-over movie"
wait_window "$first" '^Tillowen' >/dev/null || fail "the hidden main window did not come back"
[ -f "$scratch/marker" ] || fail "the second start deleted the running copy's scratch folder"
# Exactly one program runs: no second main window anywhere.
[ "$(xdo search --onlyvisible --name '^Tillowen' 2>/dev/null | wc -l)" = 1 ] || fail "more than one main window"

# A second start with nothing to open only brings the running copy forward.
rc=$(second_start)
[ "$rc" = 0 ] || fail "a second start without documents ended with $rc, not 0"

# A running copy that does not answer (stopped): the later start shows why and ends with 1.
kill -STOP "$first"
"$exe" "$work/Second.mov" >"$work/late.log" 2>&1 & late=$!; pids+=("$late")
box=""
for _ in $(seq 1 300); do box=$(windows "$late" '^Tillowen$' | head -1); [ -n "$box" ] && break; sleep 0.1; done
[ -n "$box" ] || { kill -CONT "$first"; fail "a start beside a copy that does not answer showed no message"; }
activate "$box" || true
xdo key Return || true
rc=0; wait "$late" || rc=$?
kill -CONT "$first"
[ "$rc" = 1 ] || fail "a start beside a copy that does not answer ended with $rc, not 1"
grep -q "^tillowen: Tillowen is already running but did not take the documents: the running copy did not answer" \
  "$work/late.log" || { cat "$work/late.log" >&2; fail "the unanswered hand-over was not explained"; }

# A killed copy leaves its socket behind: the next start runs all the same.
kill -9 "$first"; wait "$first" 2>/dev/null || true
[ -S "$XDG_RUNTIME_DIR/tillowen/socket" ] || fail "the killed copy left no socket (nothing was tested)"
"$exe" "$movie" & third=$!; pids+=("$third")
wait_window "$third" '^Tillowen' >/dev/null || fail "a start after a killed copy showed no main window"
wait_window "$third" 'Handed Over\.mov' >/dev/null || fail "a start after a killed copy did not open its movie"
rc=$(second_start "$work/Second.mov")
[ "$rc" = 0 ] || fail "a start beside the new copy ended with $rc, not 0"
wait_window "$third" 'Second\.mov' >/dev/null || fail "the new copy did not open the next hand-over"
kill -9 "$third"; wait "$third" 2>/dev/null || true

# A runtime folder that others can write is not trusted: the program says so and runs unguarded.
mkdir -p -m 777 "$work/open/tillowen"
chmod 777 "$work/open/tillowen"
XDG_RUNTIME_DIR="$work/open" "$exe" 2>"$work/open.log" & fourth=$!; pids+=("$fourth")
wait_window "$fourth" '^Tillowen' >/dev/null || fail "a start with an open runtime folder showed no main window"
grep -q "^tillowen: cannot make sure that only one copy of Tillowen runs: .*not a folder private to this user" \
  "$work/open.log" || { cat "$work/open.log" >&2; fail "the open runtime folder was not reported"; }
[ ! -e "$work/open/tillowen/socket" ] || fail "a socket was made in a folder others can write"
kill -9 "$fourth"; wait "$fourth" 2>/dev/null || true

"$exe" & fifth=$!; pids+=("$fifth")
main=$(wait_window "$fifth" '^Tillowen') || fail "the fifth copy showed no main window"

# A named pipe handed over: nobody writes into it, so a copy that waited on it would hang.
mkfifo "$work/Pipe.mov"
rc=$(second_start "$work/Pipe.mov")
[ "$rc" = 0 ] || fail "handing over a named pipe ended with $rc, not 0"
# The message box bears the program's name, as the main window does.
message_box() { windows "$fifth" '^Tillowen$' | grep -v "^$main\$" | head -1; }
box=""
for _ in $(seq 1 100); do box=$(message_box); [ -n "$box" ] && break; sleep 0.1; done
[ -n "$box" ] || fail "the named pipe was not refused with a message"
# Not answered yet, and the copy still takes the next hand-over.
rc=$(second_start "$work/Second.mov")
[ "$rc" = 0 ] || { cat "$work/second.log" >&2; fail "a start after the named pipe ended with $rc, not 0"; }
activate "$box" || true
xdo key Return || true
wait_window "$fifth" 'Second\.mov' >/dev/null || fail "the movie handed over after the named pipe did not open"

# A runaway client of the socket. The program's descriptors and its CPU time (clock ticks, 100 a
# second) while the crowd stands; a listener that spins takes about 300 ticks in three seconds.
socket="$XDG_RUNTIME_DIR/tillowen/socket"
fds() { find "/proc/$fifth/fd" -mindepth 1 | wc -l; }
ticks() { awk '{ print $14 + $15 }' "/proc/$fifth/stat"; }
limit=$(prlimit --pid "$fifth" --nofile --noheadings --output SOFT,HARD | awk '{ print $1 ":" $2 }')
for case in crowd out-of-descriptors; do
  base=$(fds)
  if [ "$case" = out-of-descriptors ]; then
    prlimit --pid "$fifth" --nofile=$((base + 4)):"${limit#*:}"
  fi
  before=$(ticks)
  "$idleclients" "$socket" 300 >"$work/idle.out" & idle=$!; pids+=("$idle")
  wait_for test -s "$work/idle.out" || sleep 2
  wait_for test -s "$work/idle.out" || fail "$case: the idle clients did not connect"
  took=$(cat "$work/idle.out")
  sleep 1
  held=$(fds)
  used=$(( $(ticks) - before ))
  echo "$case: $took connections taken, $((held - base)) held, $used ticks of CPU time"
  [ "$used" -lt 150 ] || fail "$case: the listener spun ($used ticks while the crowd stood)"
  case $case in
    crowd)
      [ "$took" -gt 100 ] || fail "$case: only $took connections were taken (nothing was tested)"
      [ "$held" -le $((base + 20)) ] || fail "$case: $((held - base)) connections held, no cap"
      # A real start while the crowd stands.
      cp "$movie" "$work/Crowded.mov"
      rc=$(second_start "$work/Crowded.mov")
      [ "$rc" = 0 ] || { cat "$work/second.log" >&2; fail "$case: a real second start ended with $rc"; }
      wait_window "$fifth" 'Crowded\.mov' >/dev/null || fail "$case: the handed-over movie did not open" ;;
    out-of-descriptors)
      [ "$held" -ge $((base + 3)) ] || fail "$case: the descriptors never ran out (nothing was tested)"
      kill "$idle"; wait "$idle" 2>/dev/null || true
      prlimit --pid "$fifth" --nofile="$limit"
      cp "$movie" "$work/Afterwards.mov"
      rc=$(second_start "$work/Afterwards.mov")
      [ "$rc" = 0 ] || { cat "$work/second.log" >&2; fail "$case: a second start afterwards ended with $rc"; }
      wait_window "$fifth" 'Afterwards\.mov' >/dev/null || fail "$case: the handed-over movie did not open" ;;
  esac
  kill "$idle" 2>/dev/null || true; wait "$idle" 2>/dev/null || true
done
echo "ok"
