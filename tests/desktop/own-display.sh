#!/usr/bin/env bash
# Runs a command on an X display of its own: Xvfb on a free display and, with
# --wm, a real window manager on it with its stock settings: openbox, or
# xfwm4 (Xfce's, which follows the Motif hints on caption buttons). --openbox
# is short for --wm openbox. The command starts once the display (and the
# window manager) is ready, and gets DISPLAY, QT_QPA_PLATFORM=xcb and
# KW_WINDOW_MANAGER (the manager's name, "none" without one); its exit
# status is this script's.
#   own-display.sh [--wm openbox|xfwm4 | --openbox] COMMAND [ARGUMENT...]
set -euo pipefail
usage() { echo "usage: $0 [--wm openbox|xfwm4 | --openbox] COMMAND [ARGUMENT...]" >&2; exit 2; }
window_manager=none
case ${1:-} in
  --openbox) window_manager=openbox; shift ;;
  --wm) window_manager=${2:-}; shift 2 || usage ;;
esac
case $window_manager in none | openbox | xfwm4) ;; *) usage ;; esac
[ $# -gt 0 ] || usage

work=$(mktemp -d)
xvfb_pid= wm_pid= settings_pid= bus_pid=
finish() {
  local pid
  for pid in "$wm_pid" "$settings_pid" "$bus_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM INT

# Xvfb picks a free display itself and writes its number once it listens.
# It would start afresh each time its last client leaves, refusing
# connections meanwhile: a command that runs one program after another
# (the screenshots) needs it to stay as it is.
exec {displayfd}>"$work/display"
Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec {displayfd}>&-
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display")

# The window manager's stock settings, whatever the user running this has
# set up; no session manager to talk to.
start_openbox() {
  XDG_CONFIG_HOME=$work/config openbox --sm-disable >"$work/wm.log" 2>&1 &
  wm_pid=$!
  wm_name=Openbox
}
start_xfwm4() {
  # xfwm4 reads its settings from xfconfd on a session bus. Both run here as
  # children of this script, so they end with it, the settings store before
  # its folder goes; only the window manager knows the bus, so the command
  # under test meets the display as it would without one. Without the
  # accessibility bridge xfwm4 needs no second bus.
  local settings address
  local -a own=(env XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data")
  settings=$(sed -n 's/^Exec=//p' /usr/share/dbus-1/services/org.xfce.Xfconf.service)
  "${own[@]}" dbus-daemon --session --nofork --print-address=1 >"$work/bus" 2>"$work/bus.log" &
  bus_pid=$!
  for _ in $(seq 100); do
    address=$(head -n 1 "$work/bus" 2>/dev/null || true)
    [ -n "$address" ] && break
    kill -0 "$bus_pid" 2>/dev/null || { cat "$work/bus.log" >&2; exit 1; }
    sleep 0.05
  done
  [ -n "$address" ] || { echo "the session bus did not start" >&2; exit 1; }
  "${own[@]}" DBUS_SESSION_BUS_ADDRESS="$address" "$settings" >"$work/settings.log" 2>&1 &
  settings_pid=$!
  # Only once xfconfd holds its name: else xfwm4 would have the bus start another.
  has_settings() {
    DBUS_SESSION_BUS_ADDRESS=$address dbus-send --session --print-reply --dest=org.freedesktop.DBus \
      /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.xfce.Xfconf 2>/dev/null | grep -q 'boolean true'
  }
  for _ in $(seq 100); do
    has_settings && break
    kill -0 "$settings_pid" 2>/dev/null || { cat "$work/settings.log" >&2; exit 1; }
    sleep 0.05
  done
  has_settings || { echo "xfconfd did not take its name on the bus" >&2; exit 1; }
  "${own[@]}" DBUS_SESSION_BUS_ADDRESS="$address" NO_AT_BRIDGE=1 xfwm4 --compositor=off --sm-client-disable >"$work/wm.log" 2>&1 &
  wm_pid=$!
  wm_name=Xfwm4
}

if [ "$window_manager" != none ]; then
  mkdir -p "$work/config" "$work/cache" "$work/data"
  "start_$window_manager"
  # The manager owns the screen once the root window names its check window
  # and that window names the manager back.
  wm_ready() {
    local check
    check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
    [ -n "$check" ] && xprop -id "$check" -notype _NET_WM_NAME 2>/dev/null | grep -q "\"$wm_name\""
  }
  for _ in $(seq 200); do
    wm_ready && break
    kill -0 "$wm_pid" 2>/dev/null || { cat "$work/wm.log" >&2; exit 1; }
    sleep 0.05
  done
  wm_ready || { echo "$window_manager did not take the screen" >&2; cat "$work/wm.log" >&2; exit 1; }
fi

status=0
KW_WINDOW_MANAGER=$window_manager QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
