#!/usr/bin/env bash
# The Windows program's zip, for users who do not install: one folder named
# after the zip with the program (stripped), its tutorial pages, the license
# and the read-me, the texts with Windows' line ends.
#   zip-contents.sh kestrelwork-VERSION-windows-x64.zip TUTORIAL_SOURCE_DIR
set -euo pipefail
zip=$(readlink -f "$1")
sources=$(readlink -f "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

name=$(basename "$zip" .zip)
(cd "$scratch" && unzip -q "$zip")
[ "$(ls -A "$scratch")" = "$name" ] || fail "the zip holds $(ls -A "$scratch"), not one folder $name"
folder=$scratch/$name
expected=$(printf '%s\n' kestrelwork.exe LICENSE.txt README.txt \
  tutorials/cpp-basics.html tutorials/gp2x-tutorial.html tutorials/sdl-gp2x-tutorial.html tutorials/tutorial.css | sort)
actual=$(cd "$folder" && find . -type f | sed 's|^\./||' | sort)
[ "$actual" = "$expected" ] || fail "the zip holds:
$actual"
for page in cpp-basics.html gp2x-tutorial.html sdl-gp2x-tutorial.html tutorial.css; do
  cmp -s "$folder/tutorials/$page" "$sources/$page" || fail "tutorials/$page differs from its source"
done
file "$folder/kestrelwork.exe" | grep -q 'PE32+ executable (GUI) x86-64' || fail "kestrelwork.exe: $(file "$folder/kestrelwork.exe")"
if x86_64-w64-mingw32-objdump -h "$folder/kestrelwork.exe" | grep -q '\.debug_'; then
  fail "kestrelwork.exe has debug information"
fi
for text in LICENSE.txt README.txt; do
  # Every line ends with CR LF, and no CR stands alone.
  [ "$(grep -c $'\r$' "$folder/$text")" -eq "$(wc -l <"$folder/$text")" ] || fail "$text has lines without CR LF"
done
grep -q 'GNU GENERAL PUBLIC LICENSE' "$folder/LICENSE.txt" || fail "LICENSE.txt is not the license"
version=${name#kestrelwork-}
version=${version%-windows-x64}
grep -q "^Kestrelwork for GP2X $version for Windows" "$folder/README.txt" || fail "README.txt does not name the version $version"
if grep -q '@VERSION@' "$folder/README.txt"; then fail "README.txt still has @VERSION@"; fi
echo "PASS: $(basename "$zip"): $(du -k "$zip" | cut -f1) KiB, the program stripped, the pages, LICENSE.txt and README.txt with CR LF"
