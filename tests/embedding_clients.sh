#!/usr/bin/env bash
# Builds a project that embeds the library's source with add_subdirectory and
# one that takes it with FetchContent (from a tarball of this source tree), and
# checks that each gets the library alone, as colorune::colorune and
# colorune::colorune_static, converting as the program does: no program, tests,
# package, install or build type of colorune's joins the project.
#   tests/embedding_clients.sh SOURCE_DIR PROGRAM WORK_DIR
set -euo pipefail

source_dir=$(realpath "$1")
program=$(realpath "$2")
work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

# The files of the source tree as they stand, without its build directories.
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
  tar --null -T - --ignore-failed-read -czf "$work/colorune-source.tar.gz")

for how in add_subdirectory FetchContent; do
  source=$source_dir
  [ "$how" = FetchContent ] && source=$work/colorune-source.tar.gz
  build=$work/$how
  cmake -S "$here/clients/embed" -B "$build" -DHOW="$how" -DCOLORUNE_SOURCE="$source" > "$work/$how.log" 2>&1 ||
    { cat "$work/$how.log"; echo "FAILED: $how: configure"; exit 1; }
  cmake --build "$build" -j2 >> "$work/$how.log" 2>&1 || { tail -n 40 "$work/$how.log"; echo "FAILED: $how: build"; exit 1; }

  # Its tests, its install and no package of colorune's.
  tests=$(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p' | tr '\n' ' ')
  [ "$tests" = "embedder_converts " ] || { echo "FAILED: $how: the project's tests are $tests"; exit 1; }
  [ ! -e "$build/CPackConfig.cmake" ] || { echo "FAILED: $how: colorune's CPack joined the project"; exit 1; }
  cmake --install "$build" --prefix "$work/$how-install" > /dev/null
  installed=$(cd "$work/$how-install" && find . -type f -o -type l | LC_ALL=C sort | tr '\n' ' ')
  [ "$installed" = "./bin/client-shared ./bin/client-static " ] || { echo "FAILED: $how: installs $installed"; exit 1; }
  ctest --test-dir "$build" --output-on-failure > "$work/$how-ctest.log" || { cat "$work/$how-ctest.log"; exit 1; }

  # Both libraries convert as the program does.
  for client in client-shared client-static; do
    for input in "$source_dir"/tests/golden/*.c "$source_dir"/tests/golden/*.cpp; do
      for set in "0 4:" "3 8:-l -p -t8" "12 4:-u -m" "17 2:-s -l -t2"; do
        read -r bits width <<< "${set%%:*}"
        "$build/$client" "$input" "$work/got" "$bits" "$width"
        # shellcheck disable=SC2086
        "$program" "$input" ${set#*:} | cmp -s - "$work/got" ||
          { echo "FAILED: $how: $client $(basename "$input") [${set#*:}]"; exit 1; }
      done
    done
  done
  libraries=$(ldd "$build/client-shared")
  grep -q "libcolorune.so.1 => $build" <<< "$libraries" || { echo "FAILED: $how: client-shared uses $libraries"; exit 1; }
done
echo "ok: a project embedding the source with add_subdirectory and one with FetchContent get the library alone, and convert as the program does"
