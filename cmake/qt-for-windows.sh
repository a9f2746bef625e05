#!/usr/bin/env bash
# Builds a static Qt for 64-bit Windows with mingw-w64 from Debian's own
# source of the Qt that this machine has (qt6-base-dev), once, into
#   ${XDG_CACHE_HOME:-~/.cache}/kestrelwork/qt-VERSION-mingw-static/
# and prints that folder as the last line of its standard output; progress
# goes to standard error. The folder holds bin/qt-cmake and lib/cmake/Qt6.
#
# A cache counts only when its marker file, written last, names the same Debian
# version of Qt and the same hash of the options below, the toolchain's
# settings and the compiler; otherwise it is built anew. The build happens in a sibling folder
# that is renamed into place when it is whole, so a build that fails or is
# stopped half-way never leaves a cache that looks complete.
#
# Nothing is installed and the system's apt setup is left untouched: the
# source line is derived from the system's apt sources into a private apt
# folder, so this runs as root (CI, no standard input) or as any user.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
toolchain=$here/mingw-w64-x86_64.cmake

say() { printf '[qt-for-windows] %s\n' "$*" >&2; }
die() { say "error: $*"; exit 1; }

if [ $# -gt 0 ]; then
  echo "usage: $0   (builds Qt for Windows if needed, prints its folder last)" >&2
  exit 2
fi

for tool in dpkg-query dpkg-architecture dpkg-source apt-get apt-config cmake ninja perl \
  x86_64-w64-mingw32-g++-posix; do
  command -v "$tool" >/dev/null || die "$tool is missing (./dev qt-windows installs what this needs)"
done

# --- What to build -----------------------------------------------------------

qt_package=qt6-base-dev
# The source package and its version, as Debian built the host's Qt from it;
# the host tools (moc, rcc, uic) must be of exactly this version.
IFS=' ' read -r source_package source_version < <(
  dpkg-query -W -f='${db:Status-Status} ${source:Package} ${source:Version}\n' "$qt_package" 2>/dev/null |
    sed -n 's/^installed //p') || true
[ -n "${source_version:-}" ] || die "$qt_package is not installed"
qt_version=$(sed 's/^[0-9]*://; s/[+~-].*//' <<<"$source_version")
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

# The Widgets program needs Core, Gui, Widgets and the "qwindows" platform
# plugin, its tests Qt Test; the modules it does not use are left out.
# Debian's source lacks the wintab headers, hence no tablet events; Qt 6.4's
# Windows platform plugin does not build without OpenGL, so that stays on.
qt_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=OFF
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$multiarch/cmake
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_network=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_tabletevent=OFF
)

compiler_version=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
option_hash=$(
  {
    printf '%s\n' "${qt_options[@]}"
    # What the toolchain file sets, not how its comments read.
    grep -v -e '^[[:space:]]*#' -e '^[[:space:]]*$' "$toolchain"
    echo "x86_64-w64-mingw32-g++-posix $compiler_version"
  } | sha256sum | cut -c1-16)
marker_text="$source_package $source_version $option_hash"

cache_home=${XDG_CACHE_HOME:-}
# A relative XDG_CACHE_HOME is to be ignored, as if unset.
[[ $cache_home == /* ]] || cache_home=$HOME/.cache
cache=$cache_home/kestrelwork
name=qt-$qt_version-mingw-static
prefix=$cache/$name
marker=$prefix/.kestrelwork-complete

is_complete() { [ -f "$marker" ] && [ "$(cat "$marker")" = "$marker_text" ]; }

if is_complete; then
  printf '%s\n' "$prefix"
  exit 0
fi

# --- One build at a time for each cache --------------------------------------

mkdir -p "$cache"
exec 9>"$cache/$name.lock"
if ! flock -n 9; then
  say "another build of $name is running; waiting for it"
  flock 9
fi
if is_complete; then
  printf '%s\n' "$prefix"
  exit 0
fi

# Whatever is left of a build that was stopped goes first: it is incomplete
# by definition, since nobody else holds the lock.
work=$cache/$name.partial
rm -rf "$work"
mkdir -p "$work"
log=$cache/$name.log
: >"$log"
apt_dir=

finish() {
  local status=$?
  [ -z "$apt_dir" ] || rm -rf "$apt_dir"
  if [ "$status" -ne 0 ]; then
    rm -rf "$work"
    say "failed; the whole output is in $log"
  fi
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

say "building Qt $source_version for Windows (options $option_hash) into $prefix"
total_start=$SECONDS
phase_start=$SECONDS
phase() { # name
  if [ -n "${phase_name:-}" ]; then say "$phase_name took $(elapsed $((SECONDS - phase_start)))"; fi
  phase_name=$1
  phase_start=$SECONDS
  [ -z "$phase_name" ] || say "$phase_name ..."
}
elapsed() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

# Runs a command with its output in the log; on failure shows the end of it.
logged() {
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    return 1
  fi
}

# --- Fetch the source --------------------------------------------------------

# Prints the system's "deb" sources as "deb-src" sources: one-line entries
# as one-line entries, deb822 stanzas as stanzas.
derive_source_lines() { # one-line list, folder of parts
  local list=$1 parts=$2 file
  for file in "$list" "$parts"/*.list; do
    [ -f "$file" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >>"$apt_dir/sources.list"
  done
  for file in "$parts"/*.sources; do
    [ -f "$file" ] || continue
    awk '
      BEGIN { RS = ""; FS = "\n" }
      {
        binary = 0; enabled = 1; body = ""
        for (i = 1; i <= NF; i++) {
          line = $i
          if (line ~ /^#/) continue
          if (tolower(line) ~ /^types:/) {
            n = split(substr(line, 7), types, /[ \t]+/)
            for (t = 1; t <= n; t++) if (types[t] == "deb") binary = 1
            continue
          }
          if (tolower(line) ~ /^enabled:[ \t]*no/) enabled = 0
          body = body line "\n"
        }
        if (binary && enabled) printf "Types: deb-src\n%s\n", body
      }' "$file" >>"$apt_dir/parts/derived.sources"
  done
}

fetch_source() {
  apt_dir=$(mktemp -d "${TMPDIR:-/tmp}/kw-qt-apt.XXXXXX")
  mkdir -p "$apt_dir"/{parts,lists/partial,cache/archives/partial,download}
  : >"$apt_dir/sources.list"
  local SOURCE_LIST SOURCE_PARTS
  eval "$(apt-config shell SOURCE_LIST Dir::Etc::sourcelist/f SOURCE_PARTS Dir::Etc::sourceparts/d)"
  derive_source_lines "$SOURCE_LIST" "$SOURCE_PARTS"
  if ! [ -s "$apt_dir/sources.list" ] && ! [ -s "$apt_dir/parts/derived.sources" ]; then
    die "no \"deb\" source in $SOURCE_LIST or $SOURCE_PARTS to derive a source line from"
  fi
  # apt downloads as its own unprivileged user where it can reach the files.
  if [ "$(id -u)" -eq 0 ] && id -u _apt >/dev/null 2>&1; then chown -R _apt "$apt_dir"; fi

  local apt=(apt-get -q
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache")
  # A source that has no source packages (a third-party archive) fails its
  # part of the update; the download below says whether Qt's source came.
  "${apt[@]}" update >>"$log" 2>&1 || say "warning: some source indexes failed to download (see $log)"
  if ! (cd "$apt_dir/download" &&
    "${apt[@]}" source --download-only "$source_package=$source_version" >>"$log" 2>&1); then
    tail -n 5 "$log" >&2
    die "could not download the source of $source_package $source_version, the version of the installed $qt_package; if the archive has a newer one, upgrade $qt_package"
  fi
  logged dpkg-source -x "$apt_dir/download/${source_package}_${source_version#*:}.dsc" "$work/source"
}

phase "fetching the source of $source_package $source_version"
fetch_source

# --- Configure, build, install -----------------------------------------------

# Qt's toolchain file loads ours by absolute path: it goes inside the prefix so
# that the cache stands on its own, whatever happens to the checkout.
toolchain_copy=$prefix/lib/cmake/kestrelwork/mingw-w64-x86_64.cmake
stage=$work/stage
staged_toolchain=$stage$toolchain_copy
mkdir -p "$(dirname "$staged_toolchain")"
cp "$toolchain" "$staged_toolchain"

phase "configuring"
logged cmake -S "$work/source" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$staged_toolchain" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  "${qt_options[@]}"

# Ninja's "[done/total]" lines shown every 5 per cent; all of it in the log.
thin_progress() {
  awk -v step=5 '
    /^\[[0-9]+\/[0-9]+\]/ {
      split(substr($1, 2), n, /[\/\]]/)
      percent = int(n[1] * 100 / n[2])
      if (percent >= next_shown) {
        printf "[qt-for-windows]   %3d%%  (%d of %d)\n", percent, n[1], n[2]
        fflush()
        next_shown = percent - percent % step + step
      }
    }' >&2
}

phase "building"
if ! cmake --build "$work/build" -j "$(nproc)" 2>&1 | tee -a "$log" | thin_progress; then
  grep -v '^\[[0-9]*/[0-9]*\]' "$log" | tail -n 40 >&2
  die "the build failed"
fi

phase "installing"
DESTDIR=$stage logged cmake --install "$work/build"

# The installed Qt toolchain names the staged copy of ours; point it at the
# copy beside it instead, found from its own folder.
qt_toolchain=$stage$prefix/lib/cmake/Qt6/qt.toolchain.cmake
grep -q "\"$staged_toolchain\"" "$qt_toolchain" || die "$qt_toolchain does not name $staged_toolchain"
sed -i "s|\"$staged_toolchain\"|\"\${CMAKE_CURRENT_LIST_DIR}/../kestrelwork/mingw-w64-x86_64.cmake\"|" "$qt_toolchain"
[ -x "$stage$prefix/bin/qt-cmake" ] || die "the installation has no bin/qt-cmake"

# Marked complete last, then moved into place; a cache of other options
# goes once the new one is there.
printf '%s\n' "$marker_text" >"$stage$prefix/.kestrelwork-complete"
if [ -e "$prefix" ]; then mv "$prefix" "$work/replaced"; fi
mv "$stage$prefix" "$prefix"
phase ""
rm -rf "$work"
say "done in $(elapsed $((SECONDS - total_start))); $(du -sh "$prefix" | cut -f1) in $prefix"
printf '%s\n' "$prefix"
