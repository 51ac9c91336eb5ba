#!/usr/bin/env bash
# The preferences file kept as the user keeps it, with the real program run by an ordinary user
# (nobody) on the test session's display, quit with Ctrl+Q:
#   plain        a file the program may write gets the settings
#   read-only    a read-only file is left byte for byte, mode 444
#   link         a link into a dotfiles folder stays a link; the file it names gets the settings
#   dangling     a link to a file not made yet stays a link; the file is made where it points
#   link-ro      a link to a read-only file: both left as they were
#   linked-config  the config folder is itself a link and the file a relative link out of it:
#                the file is found as the system finds it, from the folder's real place
#   pipe         a named pipe in the file's place: start and quit do not wait on it, it stays a
#                pipe, and both say why on standard error
#   no-folder    a link into a folder that does not exist: the failed write says why
# No temporary file is left anywhere. The program's own folder (Cursors) is the user's data
# folder, since the build tree is not the user's to write.
set -euo pipefail
exe="$1"
# 77: skipped (CTest's SKIP_RETURN_CODE), so a run without root is not counted as a pass.
[ "$(id -u)" = 0 ] || { echo "skipped: needs root to run the program as nobody"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/../support/session-helpers.sh"
chmod 755 "$work"

run_as_nobody() {
  local home="$1"
  runuser -u nobody -- env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$home" \
    XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" \
    "$exe" >"$home/out.log" 2>&1 &
  # runuser passes a TERM at exit on to the program and ends with it.
  local pid=$! w
  pids+=("$pid")
  w=$(main_window) || { cat "$home/out.log" >&2; return 1; }
  activate "$w" || true
  xdo key --clearmodifiers ctrl+q || true
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && return 1
  wait "$pid"
}

# Version 0: a file the program reads nothing from, so every run starts from the same settings.
old="$work/old"
printf '\0\0%s' "the user's own settings, not to be touched" >"$old"
for case in plain read-only link dangling link-ro linked-config pipe no-folder; do
  home="$work/$case"
  mkdir -p "$home/data"
  mkdir -m 700 "$home/run"
  if [ "$case" = linked-config ]; then
    mkdir -p "$home/real/config" "$home/real/dotfiles"
    ln -s real/config "$home/config"
    real="$home/real/dotfiles/Tillowen Prefs"
  else
    mkdir -p "$home/config" "$home/dotfiles"
    real="$home/dotfiles/Tillowen Prefs"
  fi
  prefs="$home/config/Tillowen Prefs"
  case $case in
    plain) cp "$old" "$prefs" ;;
    read-only) cp "$old" "$prefs"; chmod 444 "$prefs" ;;
    link|linked-config) cp "$old" "$real"; ln -s "../dotfiles/Tillowen Prefs" "$prefs" ;;
    dangling) ln -s "$real" "$prefs" ;;
    link-ro) cp "$old" "$real"; chmod 444 "$real"; ln -s "$real" "$prefs" ;;
    pipe) mkfifo "$prefs" ;;
    no-folder) ln -s "../missing/Tillowen Prefs" "$prefs" ;;
  esac
  chown -R -h nobody "$home"
  run_as_nobody "$home" || fail "$case:" "the program did not start and quit as nobody"

  case $case in
    plain) written="$prefs" ;;
    link|dangling|linked-config) written="$real" ;;
    *) written="" ;;
  esac
  case $case in link|dangling|link-ro|linked-config|no-folder)
    [ -L "$prefs" ] || fail "$case:" "the link became a plain file" ;;
  esac
  if [ -n "$written" ]; then
    [ -f "$written" ] && [ "$(stat -c %s "$written")" -ge 771 ] || fail "$case:" "the settings were not written"
    [ "$(od -An -tx1 -N2 "$written" | tr -d ' ')" = "0001" ] || fail "$case:" "the file holds no version 1"
  fi
  case $case in
    read-only|link-ro)
      target="$prefs"; [ "$case" = link-ro ] && target="$real"
      cmp -s "$target" "$old" || fail "$case:" "the read-only file was changed"
      [ "$(stat -c %a "$target")" = 444 ] || fail "$case:" "the read-only file lost its mode" ;;
    pipe)
      [ -p "$prefs" ] || fail "$case:" "the named pipe was replaced"
      grep -q "^tillowen: The preferences were not read: .*: not a regular file" "$home/out.log" &&
        grep -q "^tillowen: The preferences were not saved: .*not a regular file" "$home/out.log" ||
        { cat "$home/out.log" >&2; fail "$case:" "the named pipe was not reported"; } ;;
    no-folder)
      [ ! -e "$home/missing" ] || fail "$case:" "the missing folder was made"
      grep -q "^tillowen: The preferences were not saved: .*missing.*: No such file or directory" "$home/out.log" ||
        { cat "$home/out.log" >&2; fail "$case:" "the failed write was not explained"; } ;;
  esac
  leftovers=$(find "$home" -name '*.new' | wc -l)
  [ "$leftovers" = 0 ] || fail "$case:" "a temporary file was left behind"
done

# The settings written through the link are read back through it, and the cursor folder is made
# in the user's data folder.
home="$work/link"
run_as_nobody "$home" || fail "link:" "the second run did not start and quit"
[ -d "$home/data/tillowen/Cursors" ] || fail "link:" "no cursor folder in the user's data folder"
echo "ok"
