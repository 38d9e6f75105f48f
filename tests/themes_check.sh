#!/usr/bin/env bash
# The markups in the themes of the highlighters they are for, in headless
# Chromium: on a sample of real code, wherever colorune's fragment (-chljs,
# -cpygments, -cprism) and the highlighter's own fragment of the same file put
# a character in an element of the same kind, the theme gives it the same
# colour (tests/themes/agreement.js): three highlight.js themes, three
# Pygments styles, Prism's default theme. highlight.js and Prism come from npm,
# pinned by tests/themes/package-lock.json, Pygments is Debian's; all of them
# are for this check alone. Also colorune.css beside their fragments and themes
# (tests/themes/beside.js), for a reader who prefers light and one who prefers
# dark. Prints the agreement of each theme; screenshots go to WORK_DIR/shots.
# CI runs it once (it installs packages from the registry).
#   tests/themes_check.sh SOURCE_DIR PROGRAM CORPUS_DIR WORK_DIR
# Exit status 77 (skipped) without the corpus, Chromium, Node.js, npm or
# Pygments.
set -euo pipefail

source_dir=$(realpath "$1")
program=$(realpath "$2")
corpus=$3
work=$4
browser=$(command -v chromium || command -v chromium-browser || true)
node=$(command -v node || command -v nodejs || true)
pygmentize=/usr/bin/pygmentize  # Debian's, whatever else stands first on PATH
if [ ! -d "$corpus" ] || [ -z "$browser" ] || [ -z "$node" ] || ! command -v npm >/dev/null || [ ! -x "$pygmentize" ]; then
  echo "skipped: needs the corpus at $corpus, chromium, node, npm and Debian's python3-pygments"
  exit 77
fi
# The share of compared characters whose colours must agree, in every theme.
least_agreement=0.98

rm -rf "$work"
mkdir -p "$work/pages" "$work/shots"
work=$(realpath "$work")
cp "$source_dir"/tests/themes/{package.json,package-lock.json,pages.mjs,agreement.js,beside.js} "$work/"
(cd "$work" && npm ci --no-audit --no-fund --silent)
cp "$source_dir/share/colorune.css" "$work/pages/"

# A sample of the corpus: every 25th C and C++ file in name order that is
# UTF-8, as the peers read it.
files=()
while IFS= read -r -d '' file; do
  iconv -f UTF-8 -t UTF-8 "$file" > /dev/null 2>&1 && files+=("$file")
done < <(find "$corpus" -type f \( -name '*.c' -o -name '*.h' -o -name '*.cc' -o -name '*.cpp' -o -name '*.hpp' \) \
  -print0 | LC_ALL=C sort -z | awk 'BEGIN { RS = ORS = "\0" } NR % 25 == 1')
[ ${#files[@]} -ge 10 ] || { echo "FAILED: only ${#files[@]} files of the corpus to compare"; exit 1; }

# Today's C and C++, and the rich reading where the program has it (an option
# it does not know is a warning).
reading="-u -m"
: > "$work/probe.c"
[ -n "$("$program" "$work/probe.c" -f 2>&1 > /dev/null)" ] || reading="-u -f"
"$node" "$work/pages.mjs" "$program" "$pygmentize" "$work/pages" "$reading" "${files[@]}"

run_page() {  # PAGE [SHOT]
  "$node" "$source_dir/tests/browser_run.js" "$browser" "file://$work/pages/$1" \
    "document.getElementById('verdict').textContent" running 300 ${2:+"$2" 1400 1800}
}

failed=0
echo "colour agreement on ${#files[@]} files ($reading), characters in elements of the same kind:"
for page in "$work"/pages/{hljs,pygments,prism}-*.html; do
  name=$(basename "$page" .html)
  verdict=$(run_page "$name.html" "$work/shots/$name.png")
  VERDICT=$verdict LEAST=$least_agreement NAME=$name "$node" -e '
    const v = JSON.parse(process.env.VERDICT);
    const share = v.compared === 0 ? 0 : v.agreed / v.compared;
    const kinds = Object.entries(v.kinds).map(([k, [n, a]]) => k + " " + a + "/" + n).join(", ");
    console.log(process.env.NAME.padEnd(24) + (100 * share).toFixed(2).padStart(7) + " %  " + v.agreed + "/" +
                v.compared + "  (" + kinds + ")");
    for (const d of v.disagreements) console.log("    differs: " + JSON.stringify(d));
    if (v.misaligned.length > 0) console.log("    FAILED: text not lined up in " + v.misaligned.join(" "));
    process.exit(v.misaligned.length === 0 && share >= Number(process.env.LEAST) ? 0 : 1);
  ' || failed=1
done
for scheme in light dark; do
  verdict=$(COLORUNE_COLOR_SCHEME=$scheme run_page beside.html "$work/shots/beside-$scheme.png")
  if [ "$verdict" = PASS ]; then
    echo "ok: colorune.css beside highlight.js, Pygments and Prism, for a reader who prefers $scheme"
  else
    echo "FAILED: colorune.css beside the others, for a reader who prefers $scheme:"
    echo "$verdict"
    failed=1
  fi
done
echo "screenshots in $work/shots"
exit "$failed"
