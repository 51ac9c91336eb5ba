# The start of a private X server, sourced by the scripts that make displays of their own
# (scripts/test-session, tests/support/wm-session, the session_end tests).
#   start_xvfb <folder> <width>x<height>x<depth>
# Starts Xvfb in the background as a child of the calling shell; it picks a free display number
# itself, so servers started side by side never collide. Its log goes to <folder>/xvfb.log. Sets
# xvfb_pid, adds it to the caller's $pids (the processes it ends at exit), sets xvfb_display to the
# display's number and exports DISPLAY. Returns once the server accepts connections, or 1 when it
# did not within thirty seconds (a busy machine can take seconds) or ended before: the log says why.
# shellcheck shell=bash
start_xvfb() {
  local folder=$1 screen=$2
  local end=$((SECONDS + 30))
  # Written by Xvfb once it listens; a file left by a server started before would be read too soon.
  rm -f "$folder/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -ac -noreset 3>"$folder/display" >"$folder/xvfb.log" 2>&1 &
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  xvfb_display=
  while [ $SECONDS -lt $end ] && kill -0 "$xvfb_pid" 2>/dev/null; do
    [ -s "$folder/display" ] && break
    sleep 0.05
  done
  [ -s "$folder/display" ] || return 1
  xvfb_display=$(tr -d '\n' <"$folder/display")
  export DISPLAY=":$xvfb_display"
  while [ $SECONDS -lt $end ] && kill -0 "$xvfb_pid" 2>/dev/null; do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}
