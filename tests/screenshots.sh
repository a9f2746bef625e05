#!/usr/bin/env bash
# Starts the real program under Xvfb and photographs its windows: the splash,
# the main window, the main menu, the About window, the Editor Options and
# the Compiler Options dialogs, the last three opened through the menu on
# the console picture. Then once more on a display that openbox manages and
# once on one that xfwm4 manages, where each of the five windows is shot with
# the frame and caption buttons the window manager gives it
# (framed-openbox-*.png, framed-xfwm4-*.png), and the main window once more
# with a file opened and edited (its status bar filled in), with the
# editor's pop-up menu open, and after a failed build with the compiler's
# messages in the log panel.
#   tests/screenshots.sh BUILD_FOLDER [SHOT_FOLDER]   (default /tmp/kw-shots)
# Needs Xvfb, openbox, xfwm4, xdotool, xwininfo, xprop and ImageMagick's import.
set -euo pipefail

# Each run is this script again, on a display of its own: bare, then managed
# by each window manager.
case ${1:-} in
  --bare | --framed) mode=$1; shift ;;
  *)
    own_display=$(dirname "$0")/desktop/own-display.sh
    "$own_display" "$0" --bare "$@"
    "$own_display" --wm openbox "$0" --framed "$@"
    exec "$own_display" --wm xfwm4 "$0" --framed "$@"
    ;;
esac
build=${1:?usage: tests/screenshots.sh BUILD_FOLDER [SHOT_FOLDER]}
shots=${2:-/tmp/kw-shots}
program=$build/bin/kestrelwork
[ -x "$program" ] || { echo "no program at $program" >&2; exit 2; }
mkdir -p "$shots"

# A configuration folder of our own so the user's hive is not touched.
config=$(mktemp -d)
program_pid=
finish() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  rm -rf "$config"
}
trap finish EXIT

# Waits until a visible window of the program with the given client size
# appears; prints its id. (The splash carries the program's name as the main
# window does, so sizes tell the windows apart.)
wait_window() { # WIDTHxHEIGHT
  local id
  for _ in $(seq 200); do
    for id in $(xdotool search --onlyvisible --pid "$program_pid" '' 2>/dev/null || true); do
      # A window manager's own windows around ours match the search too:
      # only the window that names our process is ours.
      if xdotool getwindowgeometry "$id" 2>/dev/null | grep -q "Geometry: $1\$" &&
        xprop -id "$id" -notype _NET_WM_PID 2>/dev/null | grep -q " = $program_pid\$"; then
        echo "$id"
        return
      fi
    done
    sleep 0.05
  done
  echo "no window of $1" >&2
  exit 1
}

# The window's own picture, and the screen around it (which shows its shape).
shoot() { # window-id name
  sleep 0.3  # let it finish painting
  import -window "$1" "$shots/$2.png"
  local x y w h
  eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/{print "x="$4} /Absolute upper-left Y/{print "y="$4} /Width/{print "w="$2} /Height/{print "h="$2}')"
  import -window root -crop "$((w + 20))x$((h + 20))+$((x - 10))+$((y - 10))" +repage "$shots/$2-on-screen.png"
  echo "$shots/$2.png (${w}x${h} at $x,$y)"
}

# Right-clicks the console picture of the main window and picks the menu
# entry `downs` steps from the top.
choose_from_menu() { # main-window-id downs
  xdotool mousemove --window "$1" 20 10 click 3
  sleep 0.4
  local keys=()
  for _ in $(seq "$2"); do keys+=(Down); done
  xdotool key --delay 60 "${keys[@]}" Return
}

# The window's frame as the window manager drew it, with the screen around
# it: the root window cropped around the client area and its frame extents.
shoot_framed() { # window-id name
  # The window manager tells the frame's extents once it has framed the window.
  local x y w h l r t b extents=
  for _ in $(seq 100); do
    extents=$(xprop -id "$1" -notype _NET_FRAME_EXTENTS | sed -n 's/.* = //p')
    [ -n "$extents" ] && break
    sleep 0.05
  done
  [ -n "$extents" ] || { echo "no frame around window $1" >&2; exit 1; }
  read -r l r t b <<<"${extents//,/}"
  sleep 0.3  # let it finish painting
  eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/{print "x="$4} /Absolute upper-left Y/{print "y="$4} /Width/{print "w="$2} /Height/{print "h="$2}')"
  import -window root -crop "$((w + l + r + 20))x$((h + t + b + 20))+$((x - l - 10))+$((y - t - 10))" +repage "$shots/framed-$KW_WINDOW_MANAGER-$2.png"
  echo "$shots/framed-$KW_WINDOW_MANAGER-$2.png (frame ${l},${r},${t},${b} around ${w}x${h} at $x,$y)"
}

if [ "$mode" = --framed ]; then
  XDG_CONFIG_HOME=$config "$program" &
  program_pid=$!
  shoot_framed "$(wait_window 465x122)" splash
  main=$(wait_window 664x460)
  shoot_framed "$main" main-window
  # Each dialog closes with the window manager's close keystroke.
  for entry in 1:compiler-options:435x327 2:editor-options:377x250 7:about:483x222; do
    IFS=: read -r downs name size <<<"$entry"
    choose_from_menu "$main" "$downs"
    window=$(wait_window "$size")
    shoot_framed "$window" "$name"
    xdotool key alt+F4
    sleep 0.3
  done
  # The editor at work: a file opened with the Open button (at 72, 2 on the
  # tool bar), a line typed, the status bar filled in; then the pop-up menu
  # of a right click in the text.
  sample=$config/hello.c
  printf '#include <stdio.h>\r\n\r\nint main(void)\r\n{\r\n    puts("Hello, GP2X");\r\n    return 0;\r\n}\r\n' >"$sample"
  xdotool mousemove --window "$main" 83 12 click 1
  sleep 1
  xdotool type --delay 10 "$sample"
  xdotool key Return
  sleep 0.5
  xdotool mousemove --window "$main" 300 75 click 1
  xdotool type --delay 10 "    /* edited */"
  shoot_framed "$main" main-window-editing
  xdotool mousemove --window "$main" 200 60 click 3
  sleep 0.4
  shoot_framed "$main" main-window-editor-menu
  xdotool key Escape
  # A failed build with "Show compiler and/or compilation informations in
  # memobox" ticked: a run of its own, with the machine's g++ as the PC
  # compiler and the box ticked in the user's hive, and a terminal that runs
  # the script without a window, so that only the log panel shows it.
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  mkdir -p "$config/kestrelwork" "$config/terminal"
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrelwork]\r\n"PCCompiler"="/usr/bin"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kestrelwork]\r\n"ShowCompilerMessages"=dword:00000001\r\n\r\n' \
    >"$config/kestrelwork/registry.reg"
  printf '#!/bin/sh\nwhile [ "$#" -gt 0 ] && [ "$1" != -e ]; do shift; done\nshift\nexec "$@" </dev/null >/dev/null 2>&1\n' \
    >"$config/terminal/x-terminal-emulator"
  chmod +x "$config/terminal/x-terminal-emulator"
  broken=$config/broken.cpp
  printf '#warning "check this"\r\nint main()\r\n{\r\n    return missing;\r\n}\r\n' >"$broken"
  PATH=$config/terminal:$PATH XDG_CONFIG_HOME=$config "$program" &
  program_pid=$!
  main=$(wait_window 664x460)
  xdotool mousemove --window "$main" 83 12 click 1
  sleep 1
  xdotool type --delay 10 "$broken"
  xdotool key Return
  sleep 0.5
  # Compile (at 225, 2 on the tool bar); its save dialog declined.
  xdotool mousemove --window "$main" 236 12 click 1
  sleep 1
  xdotool key Escape
  sleep 3
  shoot_framed "$main" main-window-compiler-messages
  exit 0
fi

XDG_CONFIG_HOME=$config "$program" &
program_pid=$!

# The splash is the program's only window for its two seconds.
splash=$(wait_window 465x122)
shoot "$splash" splash

main=$(wait_window 664x460)
shoot "$main" main-window

xdotool mousemove --window "$main" 20 10 click 3
sleep 0.4
import -window root -crop 320x300+"$(xwininfo -id "$main" | awk '/Absolute upper-left X/{print $4}')"+"$(xwininfo -id "$main" | awk '/Absolute upper-left Y/{print $4}')" +repage "$shots/main-menu.png"
echo "$shots/main-menu.png"
xdotool key Escape
sleep 0.2

# "About" is the seventh entry (the separators are skipped).
choose_from_menu "$main" 7
about=$(wait_window 483x222)
shoot "$about" about
# Its Close button, at 200, 184, 75 x 25.
xdotool mousemove --window "$about" 237 196 click 1
sleep 0.3
xwininfo -id "$about" 2>/dev/null | grep -q 'IsViewable' && { echo "About did not close" >&2; exit 1; }

# "Editor Options" is the second entry.
choose_from_menu "$main" 2
options=$(wait_window 377x250)
shoot "$options" editor-options
# Tick the first box and show the second page, as a user would.
xdotool mousemove --window "$options" 20 37 click 1
sleep 0.2
shoot "$options" editor-options-ticked

# Without a window manager nothing can send a dialog its close command, so
# the Compiler Options dialog gets a run of the program of its own.
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
XDG_CONFIG_HOME=$config "$program" &
program_pid=$!
main=$(wait_window 664x460)

# "Enviroment Options" is the first entry; its GP2X page shows first.
choose_from_menu "$main" 1
compiler=$(wait_window 435x327)
shoot "$compiler" compiler-options
# The PC page, with its captioned folder buttons.
xdotool mousemove --window "$compiler" 60 10 click 1
sleep 0.2
shoot "$compiler" compiler-options-pc
