#!/usr/bin/env bash
# Runs one Windows test program under Wine; CTest calls it for each of them:
#   run-under-wine.sh [--plain-prefix] [--locale NAME] PROGRAM.exe [ARGUMENTS...]
# Each run is a session of its own (wine-session.sh): the tests work on that
# prefix's real registry, and a script they start may still be waiting in
# its console when the program ends. Console windows and the program's own
# windows open on the session's X server, so none shows on the user's
# desktop.
set -euo pipefail

. "$(dirname "$0")/wine-session.sh"
options=()
if [ "${1:-}" = --plain-prefix ]; then options+=(--plain-prefix); shift; fi
if [ "${1:-}" = --locale ]; then options+=(--locale "$2"); shift 2; fi
wine_session_start "${options[@]}" "$1"
status=0
as_user wine "$@" || status=$?
exit "$status"
