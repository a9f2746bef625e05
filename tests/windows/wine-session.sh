# A Wine session of its own for one run of Windows programs; sourced by the
# scripts that run them (run-under-wine.sh, program-starts.sh,
# tests/screenshots.sh):
#   . tests/windows/wine-session.sh
#   wine_session_start [--plain-prefix] [--locale NAME] PROGRAM.exe [SCREEN]
#   as_user wine PROGRAM.exe ...
# The session has a Wine prefix made for it and removed after it, so that
# what a program does to its registry and its C: drive is seen by nobody
# else, and an X server of its own (SCREEN, default 800x600x24), so that no
# window shows on the user's desktop. Its folder is $scratch.
# --plain-prefix leaves the prefix as wineboot makes it, without Wine's fonts
# in its Fonts folder: what a user of Debian's Wine has.
# --locale NAME (such as ja_JP.UTF-8) runs the session in that locale, from
# which Wine takes the Windows locale and its ANSI code page (932 there). The
# locale is made for the session from Debian's locale sources (locales), so
# the machine's own set of locales does not matter.

# Windows programs run as an ordinary user there. As root under Wine they
# could write read-only files, so root hands the run to nobody, when nobody
# can reach the program and the folder it runs in.
as_user() { "$@"; }

wine_session_start() { # [--plain-prefix] [--locale NAME] PROGRAM.exe [SCREEN]
  local fonts=wine_system_fonts locale=
  if [ "${1:-}" = --plain-prefix ]; then fonts=:; shift; fi
  if [ "${1:-}" = --locale ]; then locale=$2; shift 2; fi
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/kw-wine.XXXXXX")
  [ -z "$locale" ] || wine_session_locale "$locale"
  export HOME=$scratch/home WINEPREFIX=$scratch/prefix
  export WINEDEBUG=-all
  # No Mono or Gecko: nothing here needs them, and their installers would ask.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir "$HOME"
  chmod 755 "$scratch"
  if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    local drop=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    if "${drop[@]}" test -r "$1" -a -x "$PWD"; then
      chown nobody:nogroup "$scratch" "$HOME"
      as_user() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
    fi
  fi
  xvfb_pid=
  trap wine_session_end EXIT

  if command -v Xvfb >/dev/null; then
    # Xvfb picks a free display itself and writes its number once it is ready.
    Xvfb -displayfd 3 -nolisten tcp -screen 0 "${2:-800x600x24}" 3>"$scratch/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 300); do
      [ -s "$scratch/display" ] && break
      sleep 0.1
    done
    if [ -s "$scratch/display" ]; then
      DISPLAY=:$(head -n 1 "$scratch/display")
      export DISPLAY
    fi
  fi

  as_user wineboot --init >/dev/null 2>&1
  $fonts
  wine_session_settings
}

# The windows shown on the session's X server, one line each: WIDTHxHEIGHT
# TITLE. Wine gives each shown window an X window of the same size and title.
visible_windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    printf '%s %s\n' "$(xwininfo -id "$id" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')" \
      "$(xdotool getwindowname "$id" 2>/dev/null)"
  done
}

wine_session_locale() { # NAME, such as ja_JP.UTF-8
  mkdir -p "$scratch/locale"
  localedef -i "${1%%.*}" -f "${1#*.}" "$scratch/locale/$1" >/dev/null 2>&1 || true
  if [ ! -d "$scratch/locale/$1" ]; then
    echo "wine session: cannot make the locale $1 (are Debian's locales installed?)" >&2
    exit 1
  fi
  export LOCPATH=$scratch/locale
  export LANG=$1 LC_ALL=$1
}

wine_session_end() {
  as_user wineserver -k 2>/dev/null || true
  if [ -n "${xvfb_pid:-}" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}

# A Windows installation has its fonts in its Fonts folder; Debian's Wine
# leaves a new prefix's empty and keeps Wine's own (fonts-wine) in its data
# folder, where Wine 8 no longer looks. Without them every window would be
# drawn in whatever font the build machine has.
wine_system_fonts() {
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  [ -d /usr/share/wine/fonts ] || return 0
  as_user cp /usr/share/wine/fonts/* "$fonts/"
}

# The session's settings, in the prefix's registry:
# - No window manager runs on the session's X server, and Wine waits two
#   seconds for one at every window it hides; unmanaged windows it frames
#   itself, as Windows does.
# - Wine keeps the QT_ variables of the environment from Windows programs, as
#   they are meant for the build machine's Qt. The session's own go to the
#   user's environment, where every program started in it finds them: Qt's
#   messages and a test's report go to the standard error and output, which
#   Qt on Windows sends to the debugger when no console is attached; and any
#   QT_ variable the caller set on purpose for the run.
wine_session_settings() {
  local reg=$scratch/session.reg name
  {
    printf 'REGEDIT4\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Environment]\r\n"QT_FORCE_STDERR_LOGGING"="1"\r\n'
    while IFS= read -r name; do
      local value=${!name}
      value=${value//\\/\\\\}
      printf '"%s"="%s"\r\n' "$name" "${value//\"/\\\"}"
    done < <(compgen -e | grep '^QT_' || true)
  } >"$reg"
  as_user wine reg import "$(as_user winepath -w "$reg")" >/dev/null 2>&1
}
