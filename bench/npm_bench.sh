#!/usr/bin/env bash
# The npm package against highlight.js, Shiki and Prism, and against the native
# program, in Node:
#   bench/npm_bench.sh PACKAGE.tgz NATIVE_PROGRAM CORPUS_DIR [ITEM...]
# Installs the highlighters as bench/npm/package-lock.json pins them, and the
# package from its tarball, into a scratch project (removed afterwards), makes
# the large input from every C and C++ file of CORPUS_DIR, twice over, and runs
# bench/npm_bench.mjs on the ITEMs (files of CORPUS_DIR, or lines of one:
# lua/lzio.c:24-37); without any, on a fence, files of 5 KB and files of 40 to
# 80 KB.
set -euo pipefail

tarball=$(realpath "$1")
native=$(realpath "$2")
corpus=$(realpath "$3")
shift 3
items=("$@")
[ ${#items[@]} -gt 0 ] || items=(lua/lzio.c:24-37 lua/lopcodes.c zlib/adler32.c zlib/trees.c lua/lparser.c zlib/deflate.c)
bench=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$work"
cp "$bench"/npm/package.json "$bench"/npm/package-lock.json "$bench/npm_bench.mjs" .
npm ci --no-audit --no-fund --silent
mkdir node_modules/colorune
tar -xzf "$tarball" -C node_modules/colorune --strip-components=1
find "$corpus" -type f \( -name '*.c' -o -name '*.h' -o -name '*.cpp' -o -name '*.hpp' -o -name '*.cc' \) -print0 |
  LC_ALL=C sort -z | xargs -0 cat > once.c
cat once.c once.c > large.c
node npm_bench.mjs "$native" "$work/large.c" "$corpus" "${items[@]}"
