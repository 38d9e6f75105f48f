#!/usr/bin/env bash
# The npm package in the sites people build: a VitePress site and an Eleventy
# site (tests/sites/vitepress, tests/sites/eleventy), each set up as the
# package's README says, built with the versions tests/sites/package-lock.json
# pins, and opened in Chromium, light and dark (tests/sites/check.mjs): the
# build succeeds, and the fences have their classes, marked lines, numbers a
# copy leaves out, and the style sheet's colours. The screenshots stay in
# WORK_DIR. Run once by .ci/run, since it installs packages:
#   tests/sites_test.sh SOURCE_DIR PACKAGE.tgz WORK_DIR
set -euo pipefail

source_dir=$(realpath "$1")
tarball=$(realpath "$2")
work=$3
browser=$(command -v chromium || command -v chromium-browser)
mkdir -p "$work"
work=$(realpath "$work")
project=$(mktemp -d)
trap 'rm -rf "$project"' EXIT
cp -r "$source_dir"/tests/sites/. "$project"
cd "$project"
npm ci --no-audit --no-fund --silent
mkdir node_modules/colorune
tar -xzf "$tarball" -C node_modules/colorune --strip-components=1
sheet=node_modules/colorune/colorune.css

npx vitepress build vitepress --outDir "$project/out/vitepress" > "$work/vitepress.log" 2>&1 ||
  { cat "$work/vitepress.log"; echo "FAILED: the VitePress site does not build"; exit 1; }
echo "ok: the VitePress site builds"
npx @11ty/eleventy --config=eleventy/eleventy.config.mjs --input=eleventy --output="$project/out/eleventy" \
  > "$work/eleventy.log" 2>&1 || { cat "$work/eleventy.log"; echo "FAILED: the Eleventy site does not build"; exit 1; }
echo "ok: the Eleventy site builds"

for site in vitepress eleventy; do
  verdict=$(node check.mjs "$browser" "$source_dir/tests/browser_run.js" "out/$site" "$sheet" "$work/$site")
  [ "$verdict" = PASS ] || { echo "FAILED: the $site site in the browser: $verdict"; exit 1; }
  echo "ok: the $site site, light and dark: the fences' classes, marks, numbers and colours ($work/$site-*.png)"
done
