# The ground shared by the shell scripts that drive the real program on a display: sourced right
# after `set -euo pipefail`. It gives
#   $work          a scratch folder, removed at exit once every process the script started ended
#   $pids          processes to end at exit (with $kill_signal, TERM unless set before sourcing)
#   a private XDG_CONFIG_HOME and HOME with a Desktop (the save folder), so the user's own
#   preferences and movies are never touched
# and the small helpers below.
# shellcheck shell=bash
work=$(mktemp -d)
pids=()
# Ends the processes of $pids and waits until every process the script started in the background
# has ended: a program that quits on the signal still writes its preferences and commits its
# movie, into $work. One that has not ended after thirty seconds is killed.
end_processes() {
  local p running alive
  # Only the script's own jobs that still run: a pid that ended may belong to another process now.
  running=" $(jobs -p | tr '\n' ' ') "
  for p in "${pids[@]}"; do
    [[ "$running" == *" $p "* ]] && kill "-${kill_signal:-TERM}" "$p" 2>/dev/null || true
  done
  for _ in $(seq 1 300); do
    alive=0
    for p in "${pids[@]}"; do
      [[ "$running" == *" $p "* ]] && kill -0 "$p" 2>/dev/null && alive=1
    done
    [ $alive = 0 ] && break
    sleep 0.1
  done
  for p in $(jobs -p); do
    kill -0 "$p" 2>/dev/null || continue
    echo "${0##*/}: process $p ($(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null || true)) had not ended; killed" >&2
    kill -KILL "$p" 2>/dev/null || true
  done
  wait 2>/dev/null || true
}
cleanup() {
  end_processes
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work/home"
mkdir -p "$XDG_CONFIG_HOME" "$HOME/Desktop"

# A private runtime folder, so the single-copy socket of this run meets no other copy.
private_runtime_dir() {
  export XDG_RUNTIME_DIR="$work/run"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

xdo() { timeout 5 xdotool "$@"; }
fail() { echo "FAIL: $*" >&2; exit 1; }
# Whether a window whose title matches is on screen.
visible() { xdo search --onlyvisible --name "$1" >/dev/null 2>&1; }
hidden() { ! visible "$1"; }
# Whether the window with the keyboard focus has a title that matches.
has_keyboard() { [[ "$(xdo getwindowfocus getwindowname 2>/dev/null || true)" =~ $1 ]]; }
# Runs the command until it succeeds, for about fifteen seconds: generous, for a busy machine.
wait_for() { for _ in $(seq 1 150); do "$@" && return 0; sleep 0.1; done; return 1; }
# Clicks at a point of a window, given in its own coordinates, and lets the program answer.
click() { xdo mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }
# Prints the visible window whose title is exactly the text, waiting up to fifteen seconds for it;
# the test fails without it (naming $case_name, where the script sets one).
window() {
  local w
  for _ in $(seq 1 150); do
    w=$(xdo search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    if [ -n "$w" ]; then sleep 0.3; echo "$w"; return 0; fi
    sleep 0.1
  done
  fail "${case_name:+$case_name: }no window \"$1\""
}
# Waits up to the given seconds for the program started as $app to end and sets rc to its exit
# code; one still running then is killed, and rc says so.
wait_for_end() {
  for _ in $(seq 1 $(($1 * 10))); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app" 2>/dev/null; then
    kill -9 "$app"
    rc="still running $1 seconds after the signal"
    return 0
  fi
  rc=0
  wait "$app" || rc=$?
}

# Prints the first visible main window, waiting up to thirty seconds for one.
main_window() {
  for _ in $(seq 1 300); do
    local w
    w=$(xdo search --onlyvisible --name '^Tillowen' 2>/dev/null | head -1 || true)
    if [ -n "$w" ]; then echo "$w"; return 0; fi
    sleep 0.1
  done
  return 1
}

# Gives the window the keyboard focus and waits until the window manager says it has it, asking
# again for about ten seconds.
activate() {
  for _ in $(seq 1 60); do
    xdo windowactivate "$1" >/dev/null 2>&1 || true
    sleep 0.15
    [ "$(xdo getactivewindow 2>/dev/null || true)" = "$1" ] && return 0
  done
  return 1
}

# Starts the program $exe with the arguments and waits until its main window is up with the
# keyboard, failing (naming $case_name, where the script sets one) otherwise. SIGINT and SIGHUP
# are at their defaults (a script's background job has SIGINT ignored); its standard error goes to
# $program_err where the script sets it. Sets $app, the program's process, $main, its main window,
# and $menu, the height of the main window's menu bar: the window is 372 pixels high without it.
start_program() {
  env --default-signal=INT,HUP "$exe" "$@" 2>"${program_err:-/dev/stderr}" & app=$!
  pids+=($app)
  main=$(main_window) || fail "${case_name:+$case_name: }the main window did not show"
  sleep 0.5
  activate "$main" || fail "${case_name:+$case_name: }the main window does not get the keyboard"
  local height
  height=$(xdo getwindowgeometry --shell "$main" | sed -n 's/^HEIGHT=//p')
  menu=$((height - 372))
}
# Opens the main window's "Advanced:" part, with "Action Keys..." and "Start/Stop Keys...".
advanced() { click "$main" 14 $((359 + menu)); }
