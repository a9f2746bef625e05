#!/usr/bin/env bash
# Runs a command on an X display of its own: Xvfb on a free display and, with
# --openbox, a real window manager on it, openbox with its stock settings.
# The command starts once the display (and openbox) is ready, and gets
# DISPLAY and QT_QPA_PLATFORM=xcb; its exit status is this script's.
#   own-display.sh [--openbox] COMMAND [ARGUMENT...]
set -euo pipefail
window_manager=false
if [ "${1:-}" = --openbox ]; then window_manager=true; shift; fi
[ $# -gt 0 ] || { echo "usage: $0 [--openbox] COMMAND [ARGUMENT...]" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid= openbox_pid=
finish() {
  [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM INT

# Xvfb picks a free display itself and writes its number once it listens.
exec {displayfd}>"$work/display"
Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec {displayfd}>&-
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display")

if $window_manager; then
  # openbox's stock settings, whatever the user running this has set up; no
  # session manager to talk to.
  mkdir -p "$work/config"
  XDG_CONFIG_HOME=$work/config openbox --sm-disable >"$work/openbox.log" 2>&1 &
  openbox_pid=$!
  # openbox owns the screen once the root window names its check window and
  # that window names openbox back.
  wm_ready() {
    local check
    check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
    [ -n "$check" ] && xprop -id "$check" -notype _NET_WM_NAME 2>/dev/null | grep -q '"Openbox"'
  }
  for _ in $(seq 200); do
    wm_ready && break
    kill -0 "$openbox_pid" 2>/dev/null || { cat "$work/openbox.log" >&2; exit 1; }
    sleep 0.05
  done
  wm_ready || { echo "openbox did not take the screen" >&2; cat "$work/openbox.log" >&2; exit 1; }
fi

status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
