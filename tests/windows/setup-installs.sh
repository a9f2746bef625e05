#!/usr/bin/env bash
# The Windows installer as its user runs it, under Wine: silent installs for
# the user who runs it and for every user, then the program as installed,
# then the silent uninstall from the entry in the list of installed programs.
#   setup-installs.sh kestrelwork-VERSION-setup.exe VERSION
# Each install must leave the program, its tutorial pages, the license and
# the uninstaller in its folder, a Start-menu shortcut and the uninstall entry
# with every value Windows shows; the installed program must start to its
# main window; the uninstall must remove every one of those files, the
# shortcut and the entry, and leave the settings and the toolchain wrappers.
set -euo pipefail
. "$(dirname "$0")/wine-session.sh"
setup=$(readlink -f "$1")
version=$2
wine_session_start "$setup"

fail() { echo "FAIL: $*"; [ -s "$scratch/program.log" ] && { echo "-- the program printed:"; cat "$scratch/program.log"; }; exit 1; }
: >"$scratch/program.log"

unix_path() { as_user winepath -u "$1" 2>/dev/null; }
# A folder of the Windows user's, as the system names it.
known_folder() { # VARIABLE
  unix_path "$(as_user wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')"
}
local_data=$(known_folder LOCALAPPDATA)
programs=$(known_folder ProgramW6432)
user_menu=$(known_folder APPDATA)/Microsoft/Windows/Start\ Menu/Programs
common_menu=$(known_folder ProgramData)/Microsoft/Windows/Start\ Menu/Programs
entry='Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrelwork'
installed=(kestrelwork.exe LICENSE.txt uninstall.exe
           tutorials/cpp-basics.html tutorials/gp2x-tutorial.html tutorials/sdl-gp2x-tutorial.html tutorials/tutorial.css)

# What the program keeps of its own, which no uninstall may take.
wrappers=$local_data/Kestrelwork/toolchains
as_user mkdir -p "$wrappers/arm-linux"
as_user touch "$wrappers/arm-linux/arm-linux-gcc.exe"

registry_value() { # KEY NAME
  as_user wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^  */, ""); print }'
}

# The installed program, started from its folder as the shortcut starts it,
# must come up to its main window.
program_starts() { # FOLDER
  as_user wine "$1/kestrelwork.exe" >"$scratch/program.log" 2>&1 &
  local pid=$! tick
  for tick in $(seq 600); do
    if visible_windows | grep -v '^465x122 ' | grep -qx '[0-9]*x[0-9]* Kestrelwork for GP2X'; then
      # Its processes gone, its files are free to be removed.
      as_user wineserver -k 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      echo "  the installed program showed its main window after $((tick * 100)) ms or less"
      return 0
    fi
    sleep 0.1
  done
  fail "the installed program in $1 showed no main window within 60 s"
}

# One install and uninstall: the options given to the installer, the folder,
# the Start-menu folder and the registry root that it must use.
install_and_remove() { # OPTIONS FOLDER MENU ROOT
  local options=$1 folder=$2 menu=$3 root=$4 file
  echo "== setup $options: $folder, $root"
  # shellcheck disable=SC2086 # the options are words of their own
  as_user wine "$setup" $options || fail "setup $options ended with status $?"
  for file in "${installed[@]}"; do
    [ -f "$folder/$file" ] || fail "setup $options did not install $folder/$file"
  done
  cmp -s "$folder/tutorials/tutorial.css" "$(dirname "$0")/../../resources/tutorials/tutorial.css" ||
    fail "the installed tutorial.css is not the source's"
  [ -f "$menu/Kestrelwork for GP2X.lnk" ] || fail "no Start-menu shortcut in $menu"

  local key="$root\\$entry" name value
  for name in DisplayName DisplayVersion Publisher DisplayIcon EstimatedSize UninstallString QuietUninstallString; do
    value=$(registry_value "$key" "$name")
    [ -n "$value" ] || fail "the uninstall entry $key has no $name"
    echo "  $name = $value"
  done
  [ "$(registry_value "$key" DisplayName)" = "Kestrelwork for GP2X" ] || fail "DisplayName"
  [ "$(registry_value "$key" DisplayVersion)" = "$version" ] || fail "DisplayVersion"
  # The size in KiB, of the folder as installed.
  local size=$(( $(registry_value "$key" EstimatedSize) ))
  local actual=$(( $(du -sk --apparent-size "$folder" | cut -f1) ))
  [ "$size" -ge $((actual * 9 / 10)) ] && [ "$size" -le $((actual * 11 / 10 + 4)) ] ||
    fail "EstimatedSize $size KiB for a folder of $actual KiB"
  if [ "$root" = HKCU ] && as_user wine reg query "HKLM\\$entry" >/dev/null 2>&1; then
    fail "an install for one user made an entry for every user"
  fi

  program_starts "$folder"

  # The uninstall as the list of installed programs runs it quietly. The
  # uninstaller copies itself away and returns at once: wait for its end.
  local quiet uninstaller arguments
  quiet=$(registry_value "$key" QuietUninstallString)
  uninstaller=${quiet#\"}; uninstaller=${uninstaller%%\"*}
  arguments=${quiet#\"*\"}
  # shellcheck disable=SC2086
  as_user wine "$uninstaller" $arguments || fail "the uninstaller ended with status $?"
  local tick
  for tick in $(seq 600); do
    [ -e "$folder" ] || break
    sleep 0.1
  done
  sleep 1
  for file in "${installed[@]}"; do
    [ ! -e "$folder/$file" ] || fail "the uninstall left $folder/$file"
  done
  [ ! -e "$folder" ] || fail "the uninstall left the folder $folder: $(ls -A "$folder")"
  [ ! -e "$menu/Kestrelwork for GP2X.lnk" ] || fail "the uninstall left the shortcut"
  ! as_user wine reg query "$key" >/dev/null 2>&1 || fail "the uninstall left the entry $key"
  # The settings the program made at its start and the wrappers stay.
  as_user wine reg query 'HKLM\SOFTWARE\Kestrelwork' >/dev/null 2>&1 ||
    as_user wine reg query 'HKCU\Software\Classes\VirtualStore\MACHINE\SOFTWARE\Kestrelwork' >/dev/null 2>&1 ||
    fail "the program's settings key is gone"
  [ -f "$wrappers/arm-linux/arm-linux-gcc.exe" ] || fail "the uninstall removed the toolchain wrappers"
  echo "  uninstalled: no file, shortcut or entry left; the settings and the wrappers stay"
}

install_and_remove "/S /CurrentUser" "$local_data/Programs/Kestrelwork" "$user_menu" HKCU
install_and_remove "/S /AllUsers" "$programs/Kestrelwork" "$common_menu" HKLM

# Without an option the installer decides by the rights it runs with: Wine
# runs every program with an administrator's, so there it installs for every
# user, as an elevated run on Windows does.
install_and_remove "/S" "$programs/Kestrelwork" "$common_menu" HKLM
echo "PASS: installed for the user and for every user, started, uninstalled without a trace"
