#!/usr/bin/env bash
# The Windows program as its user starts it, under Wine on an X server of its
# own: the splash shows first, then the main window titled "Kestrelwork for
# GP2X", and the first start has made the program's key in Wine's registry.
#   program-starts.sh [--plain-prefix] kestrelwork.exe
# (--plain-prefix: in a prefix as wineboot makes it, see wine-session.sh.)
set -euo pipefail
. "$(dirname "$0")/wine-session.sh"
plain=()
if [ "${1:-}" = --plain-prefix ]; then plain=(--plain-prefix); shift; fi
program=$(readlink -f "$1")
wine_session_start "${plain[@]}" "$program"

fail() { echo "FAIL: $*"; echo "-- what the program printed:"; cat "$scratch/program.log"; exit 1; }
: >"$scratch/program.log"
# A new prefix has no key of the program's yet.
if as_user wine reg query 'HKLM\SOFTWARE\Kestrelwork' >/dev/null 2>&1; then fail "the key is there before the first start"; fi

as_user wine "$program" >"$scratch/program.log" 2>&1 &

splash_at= main_at=
for tick in $(seq 600); do
  windows=$(visible_windows)
  # Both carry the program's title; the splash is the one of its size.
  if [ -z "$splash_at" ] && grep -q '^465x122 ' <<<"$windows"; then splash_at=$tick; fi
  if grep -v '^465x122 ' <<<"$windows" | grep -qx '[0-9]*x[0-9]* Kestrelwork for GP2X'; then main_at=$tick; break; fi
  sleep 0.1
done

[ -n "$main_at" ] || fail "no main window titled \"Kestrelwork for GP2X\" within 60 s"
[ -n "$splash_at" ] || fail "the main window came without the splash (465 x 122) before it"
[ "$splash_at" -lt "$main_at" ] || fail "the splash did not come before the main window"
echo "splash after $((splash_at * 100)) ms or less, main window after $((main_at * 100)) ms or less"

# The program's registry is Wine's: the key is there for any other program.
# (Wine's reg prints nothing but a line break for a key without values; its
# exit status says whether the key exists.)
as_user wine reg query 'HKLM\SOFTWARE\Kestrelwork' >"$scratch/query.txt" 2>&1 ||
  fail "reg query does not find the key: $(cat "$scratch/query.txt")"
echo "PASS: splash, then the main window; the key is in Wine's registry"
