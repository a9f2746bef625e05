#!/usr/bin/env bash
# Start-up of the Windows program under Wine beside the Linux program's, on
# one X server without a window manager, from the process start to the
# splash on screen and to the main window on screen; the medians of RUNS
# starts each and their ratios (Wine to Linux).
#   wine-startup.sh LINUX_PROGRAM WINDOWS_PROGRAM.exe [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
linux=$(readlink -f "$1")
windows=$(readlink -f "$2")
runs=${3:-5}
if [ ! -f "$windows" ]; then
  echo "wine start-up: skipped, no Windows program at $2 (./dev bench builds it)"
  exit 0
fi
. "$here/../tests/windows/wine-session.sh"
wine_session_start "$windows" 1024x768x24
config=$scratch/config
mkdir -p "$config"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Starts a program and prints: MS_TO_SPLASH MS_TO_MAIN_WINDOW.
measure() { # command...
  local start splash= main= pid windows
  start=$(now_ms)
  "$@" >/dev/null 2>&1 &
  pid=$!
  while [ -z "$main" ] && [ $(($(now_ms) - start)) -lt 60000 ]; do
    windows=$(visible_windows)
    if [ -z "$splash" ] && grep -q '^465x122 ' <<<"$windows"; then splash=$(($(now_ms) - start)); fi
    if grep -v '^465x122 ' <<<"$windows" | grep -qx '[0-9]*x[0-9]* Kestrelwork for GP2X'; then
      main=$(($(now_ms) - start))
    fi
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "${splash:-0} ${main:-0}"
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

: >"$scratch/linux.txt"
: >"$scratch/wine.txt"
for _ in $(seq "$runs"); do
  XDG_CONFIG_HOME=$config QT_QPA_PLATFORM=xcb measure "$linux" >>"$scratch/linux.txt"
  # Each start from a stopped Wine: its own server and services start too,
  # as at a user's first start after logging in.
  measure as_user wine "$windows" >>"$scratch/wine.txt"
  as_user wineserver -k 2>/dev/null || true
done
linux_splash=$(cut -d' ' -f1 "$scratch/linux.txt" | median)
linux_main=$(cut -d' ' -f2 "$scratch/linux.txt" | median)
wine_splash=$(cut -d' ' -f1 "$scratch/wine.txt" | median)
wine_main=$(cut -d' ' -f2 "$scratch/wine.txt" | median)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }'; }
echo "start-up under Wine against Linux, medians of $runs starts (goal: at most 1.50x)"
printf '  %-22s %8s %8s %8s\n' "" Linux Wine ratio
printf '  %-22s %6s ms %6s ms %8s\n' "start to splash" "$linux_splash" "$wine_splash" "$(ratio "$wine_splash" "$linux_splash")"
printf '  %-22s %6s ms %6s ms %8s\n' "start to main window" "$linux_main" "$wine_main" "$(ratio "$wine_main" "$linux_main")"
