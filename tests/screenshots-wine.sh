#!/usr/bin/env bash
# Photographs the Windows program under Wine after a failed build with
# "Show compiler and/or compilation informations in memobox" ticked: the
# compiler's messages and the closing line in the log panel, beside the
# console window the build ran in. The compiler is the Windows tests'
# stand-in, which fails on the source as GCC does.
#   tests/screenshots-wine.sh WINDOWS_BUILD_FOLDER [SHOT_FOLDER]   (default /tmp/kw-shots)
# Needs the Windows build with its tests (./dev test makes it in out/windows),
# Wine, Xvfb, xdotool, xwininfo and ImageMagick's import.
set -euo pipefail
build=$(readlink -f "${1:?usage: tests/screenshots-wine.sh WINDOWS_BUILD_FOLDER [SHOT_FOLDER]}")
shots=$(readlink -f "${2:-/tmp/kw-shots}")
program=$build/bin/kestrelwork.exe
compiler=$build/bin/kw_message_compiler.exe
for file in "$program" "$compiler"; do
  [ -f "$file" ] || { echo "no $file (build the Windows program with its tests)" >&2; exit 2; }
done
mkdir -p "$shots"

. "$(dirname "$0")/windows/wine-session.sh"
wine_session_start "$program" 1024x768x24

# The user's folder: the compiler's bin folder and the source that fails.
work=$scratch/work
mkdir -p "$work/bin"
cp "$compiler" "$work/bin/g++.exe"
printf '#include <cstdio>\r\n\r\nint main()\r\n{\r\n    return missing;\r\n}\r\n' >"$work/broken.cpp"
[ "$(id -u)" -ne 0 ] || chown -R nobody:nogroup "$work" 2>/dev/null || true
windows_path() { as_user winepath -w "$1" 2>/dev/null; }
bin=$(windows_path "$work/bin")
{
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrelwork]\r\n"PCCompiler"="%s"\r\n\r\n' "${bin//\\/\\\\}"
  printf '[HKEY_CURRENT_USER\\Software\\Kestrelwork]\r\n"ShowCompilerMessages"=dword:00000001\r\n'
} >"$scratch/settings.reg"
as_user wine reg import "$(windows_path "$scratch/settings.reg")" >/dev/null 2>&1

cd "$work"
as_user wine "$program" >/dev/null 2>&1 &

main_window() {
  local id
  for _ in $(seq 300); do
    for id in $(xdotool search --onlyvisible --name '^Kestrelwork for GP2X$' 2>/dev/null || true); do
      # The splash carries the same name.
      if ! xwininfo -id "$id" | grep -q 'Width: 465$'; then
        echo "$id"
        return
      fi
    done
    sleep 0.1
  done
  echo "no main window" >&2
  exit 1
}
main=$(main_window)
sleep 0.5
# Wine frames the window itself, in the same X window: the client area
# starts below its caption.
left=3 top=22
# Open (at 72, 2 on the tool bar): the file's name typed into the system's dialog.
xdotool mousemove --window "$main" $((left + 83)) $((top + 12)) click 1
sleep 2
xdotool type --delay 20 "$(windows_path "$work/broken.cpp")"
xdotool key Return
sleep 1
# Compile (at 225, 2 on the tool bar); its save dialog declined.
xdotool mousemove --window "$main" $((left + 236)) $((top + 12)) click 1
sleep 2
xdotool key Escape
# The messages come while the console runs the script.
sleep 5
xdotool windowraise "$main"
sleep 0.5
import -window "$main" "$shots/wine-main-window-compiler-messages.png"
import -window root "$shots/wine-compiler-messages-screen.png"
echo "$shots/wine-main-window-compiler-messages.png"
echo "$shots/wine-compiler-messages-screen.png"
