#!/usr/bin/env bash
# The npm package as its users get it: made by the web build
# (build-web/npm/colorune-VERSION.tgz), unpacked into a scratch project whose
# test-only packages (markdown-it, TypeScript, publint, arethetypeswrong, Shiki)
# come from the registry as tests/npm/package-lock.json pins them, and checked in
# Node against the native program (tests/npm/check.mjs) and Shiki's colours
# with ten of its VS Code themes (tests/npm/themes.mjs), by the TypeScript
# compiler (tests/npm/uses.mts, uses.cts), by publint and arethetypeswrong, and
# in headless Chromium through an import map (tests/npm/browser.mjs). Run once
# by .ci/run, since it installs packages:
#   tests/npm_test.sh SOURCE_DIR WORK_DIR NATIVE_PROGRAM
# Exit status 77 (skipped) without emscripten, Node.js, npm or Chromium.
set -euo pipefail

source_dir=$(realpath "$1")
work=$2
native=$(realpath "$3")
browser=$(command -v chromium || command -v chromium-browser || true)
node=$(command -v node || command -v nodejs || true)
if ! command -v emcmake >/dev/null || ! command -v npm >/dev/null || [ -z "$browser" ] || [ -z "$node" ]; then
  echo "skipped: needs emscripten, node, npm and chromium"
  exit 77
fi
# Debian's emscripten finds its modules there when the first node on PATH is
# not Debian's own.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

mkdir -p "$work"
work=$(realpath "$work")
emcmake cmake -S "$source_dir" -B "$work/build" -DCOLORUNE_WERROR=ON -DBUILD_TESTING=OFF > "$work/build.log" 2>&1 &&
  cmake --build "$work/build" -j2 >> "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
tarball=$(ls "$work"/build/npm/colorune-*.tgz)
echo "ok: built $(basename "$tarball"), $(wc -c < "$tarball") bytes"

project=$(mktemp -d)
trap 'rm -rf "$project"' EXIT
cp "$source_dir"/tests/npm/* "$project"
cd "$project"
npm ci --no-audit --no-fund --silent
mkdir node_modules/colorune
tar -xzf "$tarball" -C node_modules/colorune --strip-components=1

"$node" --expose-gc check.mjs "$native" "$source_dir"/tests/golden/*.c "$source_dir"/tests/golden/*.cpp \
  "$source_dir/samples/hello.cpp"
"$node" themes.mjs "$source_dir"/tests/golden/*.c "$source_dir"/tests/golden/*.cpp "$source_dir/samples/hello.cpp"

# Types: the uses compile with strict types in both module resolutions, each
# marked misuse is an error, and without its marks the file does not compile.
for resolution in nodenext:nodenext bundler:preserve; do
  npx tsc --noEmit --strict --target es2022 --types node --moduleResolution "${resolution%%:*}" \
    --module "${resolution#*:}" uses.mts uses.cts
done
sed 's|^// @ts-expect-error.*$||' uses.mts > misuses.mts
marks=$(grep -c '^// @ts-expect-error' uses.mts)
errors=$(npx tsc --noEmit --strict --target es2022 --types node --moduleResolution nodenext --module nodenext \
  misuses.mts | grep -c 'error TS' || true)
[ "$errors" -eq "$marks" ] || { echo "FAILED: $errors type errors for the $marks misuses"; exit 1; }
echo "ok: the types accept the uses and refuse $marks misuses"

# The package's manifest and its types under every resolution TypeScript has
# (node10, node16 from CommonJS and from ES modules, bundler).
npx publint --strict "$tarball"
npx attw "$tarball" --format ascii --exclude-entrypoints ./colorune.css  # a style sheet, no module
echo "ok: publint and arethetypeswrong find nothing"

verdict=$("$node" browser.mjs "$browser" "$source_dir/tests/browser_run.js" "$project" "$native" \
  "$source_dir/tests/golden/sjis_inventory.c" "$source_dir/tests/golden/cpp20.cpp" "$source_dir/tests/golden/utf8_japanese.cpp")
[ "$verdict" = PASS ] || { echo "FAILED: the package in the browser: $verdict"; exit 1; }
echo "ok: the package imported in the browser through an import map converts as the program does, two VS Code" \
  "themes switch with the page's dark class, and a page whose Content-Security-Policy forbids WebAssembly loads it" \
  "and is told why at the first call"
