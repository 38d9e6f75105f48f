#!/usr/bin/env bash
# Builds the example pages from the program's real output:
#   examples/build_example.sh PROGRAM OUT_DIRECTORY [CHECK_SCRIPT [RICH_CHECK_SCRIPT]]
# writes OUT_DIRECTORY/example.html and a copy of the style sheet beside it,
# OUT_DIRECTORY/inline.html, a page with no style sheet that holds the output of
# -s, and OUT_DIRECTORY/rich.html, the output of -f. With CHECK_SCRIPT
# (tests/browser_check.js) the example page also holds the source text and the
# script that checks the page in a browser, and with RICH_CHECK_SCRIPT
# (tests/browser_rich_check.js) the rich page its own.
set -euo pipefail

program=$1
out=$2
check=${3:-}
rich_check=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$program" "$here/sample.cpp" -l > "$work/pre.html"
"$program" "$here/sample.cpp" -l -p > "$work/no-pre.html"
{
  printf '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n<title>colorune -s: no style sheet</title>\n'
  printf '</head>\n<body style="max-width: 54em; margin: 2em auto; padding: 0 1em; font-family: system-ui, sans-serif">\n'
  printf '<p>The output of <code>colorune sample.cpp -l -s</code> in a page that links no style sheet:</p>\n'
  "$program" "$here/sample.cpp" -l -s
  printf '\n</body>\n</html>\n'
} > "$out/inline.html"
cp "$here/../share/colorune.css" "$out/colorune.css"
printf 'if (p == nullptr || !*p) return NULL;\nauto s = u8"tab\\t, A\\x{41}"sv;\n' > "$work/snippet.cpp"
{
  printf '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n<title>colorune -f: rich highlighting</title>\n'
  printf '<link rel="stylesheet" href="colorune.css">\n<style>\n  :root { color-scheme: light dark; }\n'
  printf '  body { max-width: 54em; margin: 2em auto; padding: 0 1em; font-family: system-ui, sans-serif; }\n'
  printf '</style>\n</head>\n<body>\n<p>The output of <code>colorune sample.cpp -l -f</code>:</p>\n'
  "$program" "$here/sample.cpp" -l -f
  printf '\n<p>And of <code>colorune snippet.cpp -f</code>:</p>\n'
  "$program" "$work/snippet.cpp" -f
  printf '\n'
  if [ -n "$rich_check" ]; then
    # Another highlighter's elements of the same names, which the sheet must leave alone.
    printf '<pre id="prism"><code><span class="token number">1</span> <span class="token operator">+</span> '
    printf '<span class="token function">f</span></code></pre>\n'
    printf '<pre id="verdict">the check did not run</pre>\n<script>\n'
    cat "$rich_check"
    printf '</script>\n'
  fi
  printf '</body>\n</html>\n'
} > "$out/rich.html"

if [ -n "$check" ]; then
  {
    printf '<textarea id="expected-source" hidden>'
    sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' "$here/sample.cpp"
    printf '</textarea>\n<pre id="verdict">the check did not run</pre>\n<script>\n'
    cat "$check"
    printf '</script>\n'
  } > "$work/check.html"
else
  : > "$work/check.html"
fi

# Each placeholder stands on a line of its own and is replaced by a file.
awk -v pre="$work/pre.html" -v no_pre="$work/no-pre.html" -v check="$work/check.html" '
  function insert(file,   line) { while ((getline line < file) > 0) print line; close(file) }
  /^@PRE_FRAGMENT@$/ { insert(pre); next }
  /^@NO_PRE_FRAGMENT@$/ { insert(no_pre); next }
  /^@CHECK@$/ { insert(check); next }
  { print }
' "$here/example.html.in" > "$out/example.html"
