# The ground shared by the shell scripts that drive the real program on a display: sourced right
# after `set -euo pipefail`. It gives
#   $work          a scratch folder, removed at exit
#   $pids          processes to end at exit (with $kill_signal, TERM unless set before sourcing)
#   a private XDG_CONFIG_HOME and HOME with a Desktop (the save folder), so the user's own
#   preferences and movies are never touched
# and the small helpers below.
# shellcheck shell=bash
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "-${kill_signal:-TERM}" "$p" 2>/dev/null || true; done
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
# Runs the command until it succeeds, for about five seconds.
wait_for() { for _ in $(seq 1 50); do "$@" && return 0; sleep 0.1; done; return 1; }

# Prints the first visible main window, waiting up to ten seconds for one.
main_window() {
  for _ in $(seq 1 100); do
    local w
    w=$(xdo search --onlyvisible --name '^Tillowen' 2>/dev/null | head -1 || true)
    if [ -n "$w" ]; then echo "$w"; return 0; fi
    sleep 0.1
  done
  return 1
}

# Gives the window the keyboard focus and waits until the window manager says it has it.
activate() {
  for _ in $(seq 1 20); do
    xdo windowactivate "$1" >/dev/null 2>&1 || true
    sleep 0.15
    [ "$(xdo getactivewindow 2>/dev/null || true)" = "$1" ] && return 0
  done
  return 1
}
