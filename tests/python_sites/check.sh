#!/usr/bin/env bash
# The Python package as its users get it, in the sites they build (run once by
# .ci/run, not by ctest):
# - pip installs it into a virtual environment of Debian's Python, and
#   Debian's python3-build makes a wheel of it;
# - Pygments finds its lexers there (python -m pygments -l colorune-cpp);
# - a Sphinx project (alabaster) and an MkDocs site (Material) build without a
#   warning, their C and C++ blocks in colorune's Pygments markup inside the
#   tools' own wrappers;
# - in Chromium, each theme colours every character that colorune and
#   Pygments put in an element of the same kind alike, against the same site
#   built with Pygments alone (screenshots of both in WORK_DIR/shots).
#   tests/python_sites/check.sh SOURCE_DIR WORK_DIR
set -euo pipefail

source_dir=$(realpath "$1")
mkdir -p "$2"
work=$(realpath "$2")
here=$source_dir/tests/python_sites
python=/usr/bin/python3
browser=$(command -v chromium || command -v chromium-browser || true)
node=$(command -v node || command -v nodejs || true)
[ -n "$browser" ] && [ -n "$node" ] || { echo "needs chromium and node"; exit 1; }

echo "-- pip install into a virtual environment of $python"
rm -rf "$work/venv" "$work/dist" "$work/sites" "$work/shots"
"$python" -m venv --system-site-packages "$work/venv"
venv=$work/venv/bin/python
(cd "$work" && "$venv" -m pip install --no-build-isolation --no-index "$source_dir" > "$work/pip.log" 2>&1) ||
  { cat "$work/pip.log"; exit 1; }
"$venv" -c 'import colorune, sys; assert colorune.__file__.startswith(sys.prefix), colorune.__file__'
lexers=$(cd "$work" && "$venv" -m pygments -L lexers)
grep -q 'colorune-cpp' <<< "$lexers" || { echo "pygments lists no colorune-cpp lexer"; exit 1; }
printf 'int main() { return 0; }\n' | (cd "$work" && "$venv" -m pygments -l colorune-cpp -f html) |
  grep -q '<span class="k">return</span>' || { echo "pygments -l colorune-cpp wrote no keyword"; exit 1; }

echo "-- a wheel with python3-build"
(cd "$work" && "$python" -m build --no-isolation --wheel --outdir "$work/dist" "$source_dir" > "$work/build.log" 2>&1) ||
  { cat "$work/build.log"; exit 1; }
listing=$(unzip -Z1 "$work"/dist/colorune-*.whl)
for f in colorune/__init__.py colorune/__init__.pyi colorune/py.typed colorune/sphinx.py 'colorune/_colorune\.cpython.*\.so' \
  'colorune-.*\.dist-info/entry_points\.txt'; do
  grep -qx "$f" <<< "$listing" || { echo "not in the wheel: $f"; echo "$listing"; exit 1; }
done

mkdir -p "$work/sites" "$work/shots"
expression=$(cat "$here/characters.js")
# The characters of a page's code blocks, from Chromium, and its screenshot.
characters() {  # HTML_FILE OUT_JSON SHOT
  "$node" "$source_dir/tests/browser_run.js" "$browser" "file://$1" "$expression" waiting 120 "$3" 1000 1400 > "$2"
  [ "$(head -c 1 "$2")" = "[" ] || { echo "no characters from $1: $(head -c 300 "$2")"; exit 1; }
}
# Fails when a C or C++ block of the page is not colorune's Pygments markup in
# the wrapper [pattern] (Pygments writes spans for names, punctuation and
# spaces: "n", "p", "w"; colorune never does).
blocks_are_colorune() {  # HTML_FILE PATTERN COUNT
  "$venv" - "$@" <<'EOF'
import re, sys
path, pattern, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
page = open(path, encoding="utf-8").read()
blocks = re.findall(pattern + r"(.*?)</pre>", page, re.S)
if len(blocks) != count:
    sys.exit(f"{path}: {len(blocks)} C and C++ blocks in the wrapper {pattern}, not {count}")
for block in blocks:
    if re.search(r'<span class="(n|p|w|nb|nn)">', block) or not re.search(r'<span class="(k|kt|c|cp|s)">', block):
        sys.exit(f"{path}: a block not in colorune's markup:\n{block[:400]}")
EOF
}

echo "-- Sphinx ($("$venv" -c 'import sphinx; print(sphinx.__version__)'), alabaster)"
(cd "$work" && COLORUNE_SPHINX=0 "$venv" -m sphinx -q -b html "$here/sphinx" "$work/sites/sphinx-pygments" 2> "$work/sphinx-pygments.log") ||
  { cat "$work/sphinx-pygments.log"; exit 1; }
(cd "$work" && "$venv" -m sphinx -q -W -b html "$here/sphinx" "$work/sites/sphinx" 2> "$work/sphinx.log") ||
  { cat "$work/sphinx.log"; exit 1; }
sphinx_wrapper='<div class="highlight-(?:c|cpp|c\+\+|hpp) notranslate"><div class="highlight">(?:<table class="highlighttable">.*?<td class="code"><div>)?<pre><span></span>'
blocks_are_colorune "$work/sites/sphinx/c_page.html" "$sphinx_wrapper" 4
blocks_are_colorune "$work/sites/sphinx/cpp_page.html" "$sphinx_wrapper" 4
grep -q '<span class="hll"><span class="linenos">41</span>' "$work/sites/sphinx/c_page.html" ||
  { echo "Sphinx: no emphasized line 41 with its number"; exit 1; }
for page in c_page cpp_page; do
  characters "$work/sites/sphinx-pygments/$page.html" "$work/sphinx-pygments-$page.json" "$work/shots/sphinx-pygments-$page.png"
  characters "$work/sites/sphinx/$page.html" "$work/sphinx-$page.json" "$work/shots/sphinx-$page.png"
  "$venv" "$here/compare_colours.py" "Sphinx $page" "$work/sphinx-pygments-$page.json" "$work/sphinx-$page.json"
done

echo "-- MkDocs ($("$venv" -c 'import mkdocs; print(mkdocs.__version__)'), Material)"
(cd "$here/mkdocs" && "$venv" -m mkdocs build -q -f mkdocs_pygments.yml -d "$work/sites/mkdocs-pygments" 2> "$work/mkdocs-pygments.log") ||
  { cat "$work/mkdocs-pygments.log"; exit 1; }
(cd "$here/mkdocs" && "$venv" -m mkdocs build -q --strict -d "$work/sites/mkdocs" 2> "$work/mkdocs.log") ||
  { cat "$work/mkdocs.log"; exit 1; }
blocks_are_colorune "$work/sites/mkdocs/index.html" \
  '<div class="language-(?:c|cpp) highlight">(?:<table class="highlighttable">.*?<td class="code"><div>)?(?:<span class="filename">[^<]*</span>)?<pre><span></span><code>' 4
characters "$work/sites/mkdocs-pygments/index.html" "$work/mkdocs-pygments.json" "$work/shots/mkdocs-pygments.png"
characters "$work/sites/mkdocs/index.html" "$work/mkdocs.json" "$work/shots/mkdocs.png"
"$venv" "$here/compare_colours.py" "MkDocs" "$work/mkdocs-pygments.json" "$work/mkdocs.json"
echo "ok: the Python package in Sphinx and MkDocs; screenshots in $work/shots"
