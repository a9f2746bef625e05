#!/usr/bin/env bash
# The Qt-for-Windows cache as ./dev meets it, with apt and Debian's source
# stood in for by a tiny CMake project that installs what a Qt prefix must
# hold (real cmake, ninja and toolchain; no network, seconds instead of the
# real build's minutes):
#   qt-for-windows-cache.sh SCRIPT CASE
# CASE is one of: source-lines, build-and-reuse, changed-options,
#   failed-build, interrupted, concurrent.
set -uo pipefail

script=$1
case_name=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME=$work/cache
cache=$XDG_CACHE_HOME/kestrelwork
stubs=$work/stubs
capture=$work/capture
mkdir -p "$stubs" "$capture" "$work/apt/sources.list.d"

failures=0
fail() { echo "FAIL ($case_name): $*"; failures=$((failures + 1)); }
expect() { # description, command...
  local what=$1; shift
  "$@" || fail "$what"
}

# --- Stand-ins -----------------------------------------------------------------

# apt-get keeps the source lines it was given and "downloads" the .dsc.
cat >"$stubs/apt-get" <<'STUB'
#!/bin/sh
for arg; do
  case $arg in
    Dir::Etc::SourceList=*) list=${arg#*=} ;;
    Dir::Etc::SourceParts=*) parts=${arg#*=} ;;
  esac
done
case " $* " in
  *" update "*)
    echo update >>"$KW_STUB_CAPTURE/apt-calls"
    cp "$list" "$KW_STUB_CAPTURE/sources.list"
    cat "$parts"/*.sources >"$KW_STUB_CAPTURE/derived.sources" 2>/dev/null
    ;;
  *" source "*)
    echo source >>"$KW_STUB_CAPTURE/apt-calls"
    if [ "${KW_STUB_DOWNLOAD:-}" = fail ]; then
      echo "E: Can not find version of source package" >&2
      exit 100
    fi
    for request; do :; done
    version=${request#*=}
    : >"${request%%=*}_${version#*:}.dsc"
    ;;
esac
STUB
# dpkg-source unpacks the stand-in source.
cat >"$stubs/dpkg-source" <<'STUB'
#!/bin/sh
[ "$1" = -x ] || exit 2
cp -r "$KW_FAKE_QT_SOURCE" "$3"
STUB
chmod +x "$stubs"/*
export PATH=$stubs:$PATH KW_STUB_CAPTURE=$capture

# A "Qt" whose build counts itself and fails, hangs or waits when asked, and
# whose installation holds bin/qt-cmake and a toolchain naming ours as Qt's does.
source_dir=$work/fake-qt
mkdir -p "$source_dir"
cat >"$source_dir/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.21)
project(FakeQt LANGUAGES NONE)
file(WRITE ${CMAKE_BINARY_DIR}/qt.toolchain.cmake
  "set(__qt_initially_configured_toolchain_file \"${CMAKE_TOOLCHAIN_FILE}\")\n")
add_custom_target(fake_qt ALL COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/build-step.sh VERBATIM)
install(FILES ${CMAKE_BINARY_DIR}/qt.toolchain.cmake DESTINATION lib/cmake/Qt6)
install(PROGRAMS ${CMAKE_CURRENT_SOURCE_DIR}/qt-cmake DESTINATION bin)
CMAKE
cat >"$source_dir/build-step.sh" <<'STEP'
echo built >>"$KW_FAKE_QT_BUILDS"
case ${KW_FAKE_QT_BUILD:-ok} in
  fail) echo "qwidget.cpp:1:1: error: the build breaks here" >&2; exit 1 ;;
  hang) : >"$KW_FAKE_QT_STARTED"; sleep 120 ;;
  slow) : >"$KW_FAKE_QT_STARTED"; sleep 3 ;;
esac
STEP
printf '#!/bin/sh\n' >"$source_dir/qt-cmake"
export KW_FAKE_QT_SOURCE=$source_dir KW_FAKE_QT_BUILDS=$work/builds KW_FAKE_QT_STARTED=$work/started

# The system's apt sources, read through apt's own configuration.
cat >"$work/apt/apt.conf" <<CONF
Dir::Etc::sourcelist "$work/apt/sources.list";
Dir::Etc::sourceparts "$work/apt/sources.list.d";
CONF
export APT_CONFIG=$work/apt/apt.conf
printf 'deb http://archive.invalid/debian bookworm main\n' >"$work/apt/sources.list"

# --- Helpers -------------------------------------------------------------------

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/^[0-9]*://; s/[+~-].*//')
prefix=$cache/qt-$qt_version-mingw-static
marker=$prefix/.kestrelwork-complete

run() { # runs the script; its output in $work/out and $work/err
  "$script" >"$work/out" 2>"$work/err"
}
builds() { if [ -f "$KW_FAKE_QT_BUILDS" ]; then wc -l <"$KW_FAKE_QT_BUILDS"; else echo 0; fi; }
last_line_is_prefix() { [ "$(tail -n 1 "$work/out")" = "$prefix" ]; }
no_partial_left() { ! compgen -G "$cache/*.partial" >/dev/null; }
no_complete_cache() { [ ! -e "$marker" ] || [ "$(cat "$marker")" = "$1" ]; }
err_says() { grep -q -- "$1" "$work/err"; }

# Builds a complete cache to start from; its marker text goes to $complete.
complete=
build_complete_cache() {
  run || { cat "$work/err"; fail "the first build failed"; exit 1; }
  complete=$(cat "$marker")
  rm -f "$KW_FAKE_QT_BUILDS" "$capture/apt-calls"
}

# --- Cases -----------------------------------------------------------------------

case $case_name in
  source-lines)
    # Every "deb" source becomes a "deb-src" one, options and signing kept;
    # existing source lines, disabled stanzas and comments are not copied.
    cat >"$work/apt/sources.list" <<'LIST'
# deb http://archive.invalid/commented bookworm main
deb http://archive.invalid/debian bookworm main contrib
deb [signed-by=/usr/share/keyrings/extra.gpg arch=amd64] http://archive.invalid/extra bookworm main
deb-src http://archive.invalid/debian bookworm main
	deb http://archive.invalid/indented bookworm-updates main
LIST
    printf 'deb http://archive.invalid/from-parts bookworm main\n' >"$work/apt/sources.list.d/parts.list"
    cat >"$work/apt/sources.list.d/debian.sources" <<'SOURCES'
Types: deb
# the snapshot this machine was made from
URIs: http://archive.invalid/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://archive.invalid/only-source
Suites: bookworm
Components: main

types: deb deb-src
URIs: http://archive.invalid/both
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NdOOHwPIJlgPu6JDcKw/NZJPR8lsD3K87ZM18gzyQZJD+w
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb
URIs: http://archive.invalid/off
Suites: bookworm
Components: main
Enabled: no
SOURCES
    export KW_STUB_DOWNLOAD=fail
    run && fail "a source that cannot be downloaded was reported as success"
    expect "the one-line sources were not derived as expected" diff - "$capture/sources.list" <<'EXPECTED'
deb-src http://archive.invalid/debian bookworm main contrib
deb-src [signed-by=/usr/share/keyrings/extra.gpg arch=amd64] http://archive.invalid/extra bookworm main
deb-src http://archive.invalid/indented bookworm-updates main
deb-src http://archive.invalid/from-parts bookworm main
EXPECTED
    expect "the deb822 sources were not derived as expected" diff - "$capture/derived.sources" <<'EXPECTED'
Types: deb-src
URIs: http://archive.invalid/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://archive.invalid/both
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NdOOHwPIJlgPu6JDcKw/NZJPR8lsD3K87ZM18gzyQZJD+w
 -----END PGP PUBLIC KEY BLOCK-----

EXPECTED
    expect "the failed download was not explained" err_says "could not download the source of qt6-base"
    expect "a failed download left a cache" no_complete_cache ""
    expect "a failed download left its work folder" no_partial_left

    # No "deb" source at all: said so, nothing fetched.
    : >"$work/apt/sources.list"
    rm -f "$work/apt/sources.list.d"/* "$capture/apt-calls"
    run && fail "no source to derive from was reported as success"
    expect "no deb source was not explained" err_says 'no "deb" source'
    expect "apt ran without a source line" test ! -e "$capture/apt-calls"
    ;;

  build-and-reuse)
    run || { cat "$work/err"; fail "the build failed"; }
    expect "the prefix is not the last line of the output" last_line_is_prefix
    expect "no bin/qt-cmake in the prefix" test -x "$prefix/bin/qt-cmake"
    expect "the marker does not name the Debian version" \
      grep -q "^qt6-base $(dpkg-query -W -f='${source:Version}' qt6-base-dev) [0-9a-f]\{16\}$" "$marker"
    expect "a work folder was left" no_partial_left
    expect "no phase and time were shown" err_says "building took [0-9]*m[0-9][0-9]s"
    expect "the build's progress was not shown" err_says "100%"
    # Qt's toolchain must load our toolchain from inside the cache, wherever
    # the checkout that built it goes.
    toolchain=$(sed -n 's/^set(__qt_initially_configured_toolchain_file "\(.*\)")$/\1/p' \
      "$prefix/lib/cmake/Qt6/qt.toolchain.cmake")
    resolved=${toolchain//\$\{CMAKE_CURRENT_LIST_DIR\}/$prefix/lib/cmake/Qt6}
    expect "Qt's toolchain names a path outside the cache: $toolchain" test "$resolved" != "$toolchain"
    expect "Qt's toolchain does not lead to ours" cmp -s "$resolved" "$(dirname "$script")/mingw-w64-x86_64.cmake"

    # Again: the same folder at once, nothing fetched or built.
    rm -f "$capture/apt-calls"
    run || fail "the second run failed"
    expect "the second run's last line is not the prefix" last_line_is_prefix
    expect "the second run fetched the source again" test ! -e "$capture/apt-calls"
    expect "the second run built again" test "$(builds)" -eq 1
    ;;

  changed-options)
    # A cache built with other options is built anew and replaced whole.
    build_complete_cache
    printf 'qt6-base 0.0 0000000000000000\n' >"$marker"
    : >"$prefix/left-from-the-old-build"
    run || { cat "$work/err"; fail "the rebuild failed"; }
    expect "the cache was not rebuilt" test "$(builds)" -eq 1
    expect "the rebuilt cache is not marked complete" test "$(cat "$marker")" = "$complete"
    expect "the old cache's files survived" test ! -e "$prefix/left-from-the-old-build"
    expect "the rebuild's last line is not the prefix" last_line_is_prefix
    ;;

  failed-build)
    # A build that breaks leaves the outdated cache as it was and nothing
    # that looks complete, and shows the compiler's error.
    build_complete_cache
    printf 'qt6-base 0.0 0000000000000000\n' >"$marker"
    export KW_FAKE_QT_BUILD=fail
    run && fail "a failed build was reported as success"
    expect "the failed build counts as complete" no_complete_cache "qt6-base 0.0 0000000000000000"
    expect "the failed build left its work folder" no_partial_left
    expect "the compiler's error was not shown" err_says "error: the build breaks here"
    expect "the log was not named" err_says "the whole output is in $cache/"
    expect "the log does not hold the error" grep -q "the build breaks here" "$cache"/qt-*-mingw-static.log
    expect "the prefix was printed after a failure" test ! -s "$work/out"
    ;;

  interrupted)
    # Stopped half-way as Ctrl-C stops it: the whole process group.
    export KW_FAKE_QT_BUILD=hang
    setsid "$script" >"$work/out" 2>"$work/err" &
    pid=$!
    for _ in $(seq 300); do [ -e "$KW_FAKE_QT_STARTED" ] && break; sleep 0.1; done
    expect "the build never started" test -e "$KW_FAKE_QT_STARTED"
    kill -TERM -- "-$pid"
    wait "$pid" && fail "an interrupted build was reported as success"
    expect "the interrupted build counts as complete" no_complete_cache ""
    expect "the interrupted build left its work folder" no_partial_left

    # Killed outright, it leaves its work folder; the next run clears it
    # and builds whole.
    mkdir -p "$cache/qt-$qt_version-mingw-static.partial/stage"
    : >"$cache/qt-$qt_version-mingw-static.partial/stage/half-written"
    export KW_FAKE_QT_BUILD=ok
    run || { cat "$work/err"; fail "the build after a killed one failed"; }
    expect "the killed build's folder was left" no_partial_left
    expect "the build after a killed one is not marked complete" test -s "$marker"
    ;;

  concurrent)
    # Two at once: one builds, the other waits for it and uses its cache.
    export KW_FAKE_QT_BUILD=slow
    "$script" >"$work/out-first" 2>"$work/err-first" &
    first=$!
    for _ in $(seq 300); do [ -e "$KW_FAKE_QT_STARTED" ] && break; sleep 0.1; done
    run || fail "the second run failed"
    wait "$first" || fail "the first run failed"
    expect "Qt was built twice" test "$(builds)" -eq 1
    expect "the waiting run did not say so" err_says "waiting for it"
    expect "the waiting run's last line is not the prefix" last_line_is_prefix
    expect "the first run's last line is not the prefix" test "$(tail -n 1 "$work/out-first")" = "$prefix"
    ;;

  *)
    echo "unknown case: $case_name" >&2
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "--- the script's error output:"
  cat "$work/err"
  exit 1
fi
echo "PASS ($case_name)"
