#!/bin/sh
# Checks the tutorial pages as they are staged beside the program.
#
#   check-tutorials.sh pages FOLDER PAGE...  each page is complete and stands
#       alone: a title, no web address, no script, balanced tags, known
#       entities, unique ids, and every link leads to a staged file (and to an
#       id there)
#   check-tutorials.sh pc FOLDER PAGE...     every example builds as the PC
#       target builds it (g++ or gcc, SDL's switches for an SDL example), with
#       all warnings as errors, and every example without SDL runs and ends
#       with exit code 0
#   check-tutorials.sh gp2x FOLDER PAGE...   every example builds as C++98
#       for the GP2X's processor with -DGP2X, as the GP2X target builds it;
#       SDL examples only compile (against this machine's SDL headers, as no
#       SDL for ARM is installed)
#
# An example is the text of <pre><code class="language-cpp"> (C++) or
# <pre><code class="language-c"> (C), with the entities &lt; &gt; &amp;
# &quot; and &#39; decoded. A failure names the page and the example's number
# on it, counted from 1; the script ends with exit code 1 after checking
# everything.
set -u

mode=$1
folder=$2
shift 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  printf 'FAIL: %s\n' "$*"
  failures=$((failures + 1))
}

# Writes each example of PAGE into FOLDER as block-N.LANGUAGE (decoded) and
# prints their names, one a line. Prints a line starting with "!" for an
# example that cannot be decoded faithfully.
extract_examples() { # page folder
  awk -v out="$2" '
    BEGIN { open = "<pre><code class=\"language-"; close_tag = "</code></pre>"; n = 0; inside = 0 }
    {
      line = $0
      for (;;) {
        if (!inside) {
          at = index(line, open)
          if (at == 0)
            break
          line = substr(line, at + length(open))
          end = index(line, "\">")
          language = substr(line, 1, end - 1)
          line = substr(line, end + 2)
          n++
          raw = out "/block-" n "." language ".raw"
          printf "" > raw
          inside = 1
        }
        at = index(line, close_tag)
        if (at == 0) {
          print line >> raw
          break
        }
        print substr(line, 1, at - 1) >> raw
        close(raw)
        inside = 0
        line = substr(line, at + length(close_tag))
      }
    }
    END {
      if (inside)
        print "!example " n " has no </code></pre>"
    }' "$1" >"$2/problems"
  cat "$2/problems"
  for raw in "$2"/block-*.raw; do
    [ -e "$raw" ] || continue
    name=$(basename "$raw" .raw)
    number=${name#block-}
    number=${number%%.*}
    # Markup inside an example would be shown as markup, not as code.
    if grep -q '<' "$raw"; then
      echo "!example $number holds a raw '<': write &lt;"
    fi
    if sed -e 's/&lt;//g' -e 's/&gt;//g' -e 's/&amp;//g' -e 's/&quot;//g' -e "s/&#39;//g" "$raw" | grep -q '&'; then
      echo "!example $number holds an '&' that is not &lt; &gt; &amp; &quot; or &#39;"
    fi
    sed -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e "s/&#39;/'/g" -e 's/&amp;/\&/g' "$raw" >"$2/$name"
    echo "$name"
  done | sort -t- -k2 -n
}

# The first line of an example, to recognise it by in a message.
first_line() {
  head -n 1 "$1" | cut -c1-60
}

uses_sdl() {
  grep -q 'SDL\.h' "$1"
}

check_page_examples() { # page
  page=$1
  name=$(basename "$page")
  out=$work/$name
  mkdir -p "$out"
  found=0
  for block in $(extract_examples "$page" "$out" | tee "$out/list" | grep -v '^!'); do
    found=$((found + 1))
    number=${block#block-}
    number=${number%%.*}
    language=${block##*.}
    example="$name, example $number ($(first_line "$out/$block"))"
    case $mode:$language in
      pc:cpp) compiler=g++ ;;
      pc:c) compiler=gcc ;;
      gp2x:cpp) compiler="arm-linux-gnueabi-g++ -std=gnu++98" ;;
      gp2x:c) compiler="arm-linux-gnueabi-gcc -std=gnu99" ;;
      *) fail "$example: unknown language '$language'"; continue ;;
    esac
    source=$out/$block
    sdl=
    if uses_sdl "$source"; then
      if ! command -v sdl-config >/dev/null; then
        fail "$example: needs SDL 1.2, and sdl-config is missing (Debian: libsdl1.2-compat-dev)"
        continue
      fi
      sdl=yes
    fi
    if [ "$mode" = pc ]; then
      # As the build script calls the compiler: -o"SOURCE.exe" "SOURCE", then
      # the switches; here the presets for all warnings and optimising, and
      # SDL's own switches for an SDL example.
      switches="-Wall -Wextra -O2 -Werror"
      [ -n "$sdl" ] && switches="$switches $(sdl-config --cflags --libs | tr '\n' ' ')"
      # shellcheck disable=SC2086
      if ! $compiler -o"$source.exe" "$source" $switches >"$out/$block.log" 2>&1; then
        fail "$example does not build for the PC:"
        sed 's/^/    /' "$out/$block.log"
        continue
      fi
      # An SDL example waits for its window's user; the others end by
      # themselves, with no input.
      if [ -z "$sdl" ]; then
        if ! (cd "$out" && timeout 20 "$source.exe" </dev/null >"$source.output" 2>&1); then
          fail "$example built for the PC does not end with exit code 0:"
          sed 's/^/    /' "$source.output"
        fi
      fi
    else
      # As the GP2X target calls the compiler, with the switches that suit the
      # GP2X. No SDL for ARM is installed: an SDL example is compiled against
      # this machine's SDL headers, and not linked.
      switches="-O2 -mcpu=arm920t -static -DGP2X -Wall -Wextra -Werror"
      if [ -n "$sdl" ]; then
        output="-fsyntax-only $(sdl-config --cflags | tr '\n' ' ')"
      else
        output="-o$source.gpe"
      fi
      # shellcheck disable=SC2086
      if ! $compiler $output "$source" $switches >"$out/$block.log" 2>&1; then
        fail "$example does not build for the GP2X:"
        sed 's/^/    /' "$out/$block.log"
      fi
    fi
  done
  grep '^!' "$out/list" | while IFS= read -r problem; do
    echo "FAIL: $name: ${problem#!}"
  done
  if grep -q '^!' "$out/list"; then
    failures=$((failures + 1))
  fi
  if [ "$found" -eq 0 ]; then
    fail "$name: no example found"
  fi
  echo "$name: $found examples checked"
}

# What is wrong with the page's markup, one problem a line: an element not
# closed, or closed out of order, an end tag that ends nothing, a less-than
# sign that starts no tag, an & that starts no entity. Comments and the
# doctype are left out.
check_markup() { # page
  awk '
    BEGIN {
      split("area base br col embed hr img input link meta source track wbr", list, " ")
      for (i in list) void[list[i]] = 1
    }
    { text = text $0 "\n" }
    END {
      # Comments first: they may hold anything.
      while ((at = index(text, "<!--")) > 0) {
        rest = substr(text, at + 4)
        end = index(rest, "-->")
        if (end == 0) { print "bad unclosed comment"; exit }
        text = substr(text, 1, at - 1) substr(rest, end + 3)
      }
      depth = 0
      while (length(text) > 0) {
        at = index(text, "<")
        between = at ? substr(text, 1, at - 1) : text
        check_entities(between)
        if (at == 0) break
        text = substr(text, at)
        end = index(text, ">")
        if (end == 0) { print "bad unclosed <"; break }
        token = substr(text, 1, end)
        text = substr(text, end + 1)
        if (token ~ /^<!DOCTYPE html>$/ || token ~ /^<!doctype html>$/) continue
        if (token !~ /^<\/?[a-zA-Z][a-zA-Z0-9]*([ \t\n][^<]*)?>$/) {
          print "bad no tag (a less-than sign in text is written &lt;): " token
          continue
        }
        name = token
        sub(/^<\/?/, "", name)
        sub(/[ \t\n>].*$/, "", name)
        name = tolower(name)
        check_entities(token)
        if (token ~ /^<\//) {
          # Elements left open inside the one that ends are named once
          # each; an end tag that ends nothing open is named alone.
          for (open_at = depth; open_at > 0 && stack[open_at] != name; open_at--)
            ;
          if (open_at == 0) {
            print "bad </" name "> ends no open <" name ">"
            continue
          }
          for (; depth > open_at; depth--)
            print "bad <" stack[depth] "> is not closed before </" name ">"
          depth--
        } else if (name in void) {
          continue
        } else {
          stack[++depth] = name
        }
      }
      for (; depth > 0; depth--)
        print "bad <" stack[depth] "> is never closed"
      print "checked"
    }
    function check_entities(s,    rest, at) {
      rest = s
      while ((at = index(rest, "&")) > 0) {
        rest = substr(rest, at)
        if (!match(rest, /^&([a-zA-Z][a-zA-Z0-9]*|#[0-9]+|#x[0-9a-fA-F]+);/))
          print "bad & that starts no entity: " substr(rest, 1, 20)
        rest = substr(rest, 2)
      }
    }' "$1" >"$work/tokens" 2>&1
  # The last line tells that the whole page was read.
  tail -n 1 "$work/tokens" | grep -qx checked || echo "its markup could not be read: $(cat "$work/tokens")"
  sed -n 's/^bad //p' "$work/tokens"
}

# Every value of ATTRIBUTE="..." in the page, one a line.
attribute_values() { # page attribute
  grep -o "$2=\"[^\"]*\"" "$1" | sed -e "s/^$2=\"//" -e 's/"$//'
}

check_page() { # page
  page=$1
  name=$(basename "$page")
  head -n 1 "$page" | grep -qix '<!DOCTYPE html>' || fail "$name: the first line is not <!DOCTYPE html>"
  grep -q '<html lang="en">' "$page" || fail "$name: no <html lang=\"en\">"
  grep -qi '<meta charset="utf-8">' "$page" || fail "$name: no <meta charset=\"utf-8\">"
  titles=$(grep -c '<title>' "$page")
  [ "$titles" -eq 1 ] || fail "$name: $titles <title> elements, not one"
  grep -q '<title>[^<][^<]*</title>' "$page" || fail "$name: the title is empty or spans lines"
  grep -q '<h1>' "$page" || fail "$name: no <h1> heading"
  if grep -qi 'https\?://' "$page"; then
    fail "$name: holds a web address:"
    grep -ni 'https\?://' "$page" | sed 's/^/    /'
  fi
  if grep -qiE '<(script|iframe|object|embed|form)[ >]|[ "]on[a-z]+=' "$page"; then
    fail "$name: holds a script or an embedded object"
  fi
  examples=$(grep -o '<code class="language-[^"]*">' "$page" | wc -l)
  marked=$(grep -o '<pre><code class="language-[^"]*">' "$page" | wc -l)
  [ "$examples" -eq "$marked" ] || fail "$name: an example's <code class=\"language-...\"> does not follow <pre> directly"
  if grep -o '<pre><code[^>]*>' "$page" | grep -qvE '<pre><code class="language-(cpp|c)">'; then
    fail "$name: a <pre><code> block that is no C++ (language-cpp) or C (language-c) example"
  fi
  check_markup "$page" | while IFS= read -r problem; do
    echo "FAIL: $name: $problem"
  done | tee "$work/markup"
  [ -s "$work/markup" ] && failures=$((failures + 1))
  duplicates=$(attribute_values "$page" id | sort | uniq -d)
  [ -z "$duplicates" ] || fail "$name: ids used twice: $duplicates"
  for link in $(attribute_values "$page" href; attribute_values "$page" src); do
    case $link in
      //* | *:*) fail "$name: link to another place than a staged file: $link"; continue ;;
    esac
    file=${link%%#*}
    fragment=
    case $link in *#*) fragment=${link#*#} ;; esac
    target=$page
    if [ -n "$file" ]; then
      target=$folder/$file
      if [ ! -f "$target" ]; then
        fail "$name: links to $file, which is not staged"
        continue
      fi
    fi
    if [ -n "$fragment" ] && ! attribute_values "$target" id | grep -qxF "$fragment"; then
      fail "$name: links to #$fragment, which $(basename "$target") does not have"
    fi
  done
  echo "$name: checked"
}

check_stylesheets() {
  for sheet in "$folder"/*.css; do
    [ -e "$sheet" ] || continue
    if grep -qiE 'https?://|@import|url\(' "$sheet"; then
      fail "$(basename "$sheet"): loads something from elsewhere"
    fi
  done
}

for page in "$@"; do
  if [ ! -f "$folder/$page" ]; then
    fail "$page is not staged in $folder"
    continue
  fi
  case $mode in
    pages) check_page "$folder/$page" ;;
    pc | gp2x) check_page_examples "$folder/$page" ;;
    *) echo "unknown check: $mode" >&2; exit 2 ;;
  esac
done
[ "$mode" = pages ] && check_stylesheets

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "all good"
