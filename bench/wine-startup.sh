#!/usr/bin/env bash
# Start-up of the Windows program under Wine beside the Linux program's, on
# one X server without a window manager, from the process start to the
# splash on screen and to the main window on screen; the medians of RUNS
# starts each and their ratios (Wine to Linux): with Wine's server already
# running, as Windows' own services are, and from a stopped Wine. A bare Qt
# window of the splash's size, started the same way on each side, is the
# floor: what any Qt program costs there before it shows a window.
#   wine-startup.sh LINUX_PROGRAM LINUX_BARE_WINDOW WINDOWS_PROGRAM.exe WINDOWS_BARE_WINDOW.exe [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
linux=$(readlink -f "$1")
linux_bare=$(readlink -f "$2")
windows=$(readlink -f "$3")
windows_bare=$(readlink -f "$4")
runs=${5:-5}
if [ ! -f "$windows" ] || [ ! -f "$windows_bare" ]; then
  echo "wine start-up: skipped, no Windows program at $3 or $4 (./dev bench builds them)"
  exit 0
fi
. "$here/../tests/windows/wine-session.sh"
wine_session_start "$windows" 1024x768x24
# Wine's own setting, as a user's prefix has it: Wine manages the program's
# windows (the test sessions turn that off), and waits for a window manager
# where it expects one to act.
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="Y"\r\n' >"$scratch/managed.reg"
as_user wine reg import "$(as_user winepath -w "$scratch/managed.reg")" >/dev/null 2>&1
config=$scratch/config
mkdir -p "$config"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Starts a program and prints: MS_TO_SPLASH MS_TO_MAIN_WINDOW; a bare
# window, which has no main window, only the first.
measure() { # program|bare command...
  local kind=$1 start splash= main= pid windows
  shift
  start=$(now_ms)
  "$@" >/dev/null 2>&1 &
  pid=$!
  while [ -z "$main" ] && [ $(($(now_ms) - start)) -lt 60000 ]; do
    if [ "$kind" = bare ] && [ -n "$splash" ]; then main=$splash; break; fi
    windows=$(visible_windows)
    if [ -z "$splash" ] && grep -q '^465x122 ' <<<"$windows"; then splash=$(($(now_ms) - start)); fi
    if grep -v '^465x122 ' <<<"$windows" | grep -qx '[0-9]*x[0-9]* Kestrelwork for GP2X'; then
      main=$(($(now_ms) - start))
    fi
  done
  kill "$pid" 2>/dev/null || true
  # Under Wine the Windows process is not the one started (Debian's wine is
  # a script): Wine's server ends it, with everything else of the session.
  if [ "$1" = as_user ]; then as_user wineserver -k 2>/dev/null || true; fi
  wait "$pid" 2>/dev/null || true
  echo "${splash:-0} ${main:-0}"
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

: >"$scratch/linux.txt"
: >"$scratch/wine.txt"
: >"$scratch/wine-cold.txt"
: >"$scratch/linux-bare.txt"
: >"$scratch/wine-bare.txt"
mkfifo -m 666 "$scratch/keep"
for _ in $(seq "$runs"); do
  XDG_CONFIG_HOME=$config QT_QPA_PLATFORM=xcb measure program "$linux" >>"$scratch/linux.txt"
  QT_QPA_PLATFORM=xcb measure bare "$linux_bare" >>"$scratch/linux-bare.txt"
  # A start from a stopped Wine: its own server and services start too, as
  # at a user's first start after logging in.
  measure program as_user wine "$windows" >>"$scratch/wine-cold.txt"
  # A start with Wine's server and services running, as Windows' are: what
  # the program itself costs under Wine. A command interpreter waiting for
  # input keeps them running.
  as_user wine cmd.exe <"$scratch/keep" >/dev/null 2>&1 &
  keeper=$!
  exec 9>"$scratch/keep"
  sleep 3
  measure program as_user wine "$windows" >>"$scratch/wine.txt"
  as_user wine cmd.exe <"$scratch/keep" >/dev/null 2>&1 &
  sleep 3
  measure bare as_user wine "$windows_bare" >>"$scratch/wine-bare.txt"
  exec 9>&-
  wait "$keeper" 2>/dev/null || true
done
column() { cut -d' ' -f"$1" "$scratch/$2.txt" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }'; }
row() { # LABEL FIELD LINUX_FILE WINE_FILE
  local linux wine
  linux=$(column "$2" "$3")
  wine=$(column "$2" "$4")
  printf '  %-34s %6s ms %6s ms %8s\n' "$1" "$linux" "$wine" "$(ratio "$wine" "$linux")"
}
echo "start-up under Wine against Linux, medians of $runs starts (goal: at most 1.50x)"
printf '  %-34s %9s %9s %8s\n' "" Linux Wine ratio
row "start to splash" 1 linux wine
row "start to main window" 2 linux wine
row "start to splash, Wine stopped" 1 linux wine-cold
row "start to main window, Wine stopped" 2 linux wine-cold
row "start to a bare Qt window (floor)" 1 linux-bare wine-bare
echo "the splash against the floor, on each side"
printf '  %-34s %8s %8s\n' "" Linux Wine
printf '  %-34s %8s %8s\n' "start to splash / bare Qt window" \
  "$(ratio "$(column 1 linux)" "$(column 1 linux-bare)")" "$(ratio "$(column 1 wine)" "$(column 1 wine-bare)")"
