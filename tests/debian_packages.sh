#!/usr/bin/env bash
# The Debian packages as a user meets them: each holds what it should and
# lintian finds no error in it; the symbols file is the library's; installed on
# this machine, the program runs with the shared library, a C client builds with
# pkg-config and one with find_package, dpkg derives a client's dependency from
# the symbols, and all convert as the program does. The packages are removed
# at the end, whatever happens. Run as root, on a machine that has none of them.
#   tests/debian_packages.sh PACKAGE_DIR PROGRAM WORK_DIR
# PACKAGE_DIR holds the three .deb files (cpack -G DEB in a build configured
# with -DCOLORUNE_DEBIAN=ON -DCMAKE_INSTALL_PREFIX=/usr); PROGRAM is the
# colorune program to compare with.
set -euo pipefail

packages=$(realpath "$1")
program=$(realpath "$2")
work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
triplet=$(gcc -print-multiarch)
libdir=usr/lib/$triplet
names=(libcolorune1 libcolorune-dev colorune)
debs=()
for name in "${names[@]}"; do
  deb=$(ls "$packages/${name}"_*.deb)
  debs+=("$deb")
done

# 1. What each package holds.
listing() { dpkg-deb -c "$1" | awk '{ print $6 $7 $8 }' | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' '; }
functions=$(sed -n 's/^COLORUNE_API [^(]*[ *]\(colorune_[a-z0-9_]*\)(.*/\1/p' "$here/../include/colorune.h" | LC_ALL=C sort)
man_links=$(for f in $functions; do printf 'usr/share/man/man3/%s.3.gz->colorune.3.gz ' "$f"; done)
declare -A expected
expected[libcolorune1]="$libdir/libcolorune.so.1->libcolorune.so.1.1.0 $libdir/libcolorune.so.1.1.0 \
usr/share/doc/libcolorune1/changelog.gz usr/share/doc/libcolorune1/copyright "
expected[libcolorune-dev]="usr/include/colorune.h \
$libdir/cmake/colorune/colorune-config-version.cmake $libdir/cmake/colorune/colorune-config.cmake \
$libdir/cmake/colorune/colorune-targets-release.cmake $libdir/cmake/colorune/colorune-targets.cmake \
$libdir/libcolorune.a $libdir/libcolorune.so->libcolorune.so.1 $libdir/pkgconfig/colorune.pc \
usr/share/doc/libcolorune-dev/changelog.gz usr/share/doc/libcolorune-dev/copyright \
usr/share/man/man3/colorune.3.gz $man_links"
expected[colorune]="usr/bin/colorune usr/share/doc/colorune/README.md usr/share/doc/colorune/changelog.gz \
usr/share/doc/colorune/colorune.css usr/share/doc/colorune/copyright usr/share/man/man1/colorune.1.gz "
for i in "${!names[@]}"; do
  got=$(listing "${debs[$i]}")
  want=$(tr ' ' '\n' <<< "${expected[${names[$i]}]}" | grep -v '^$' | LC_ALL=C sort | tr '\n' ' ')
  [ "$got" = "$want" ] || { echo "FAILED: ${names[$i]} holds: $got"; echo "  expected: $want"; exit 1; }
done
for file in shlibs symbols triggers; do
  dpkg-deb -I "${debs[0]}" "$file" > /dev/null || { echo "FAILED: libcolorune1 has no $file file"; exit 1; }
done
[ "$(dpkg-deb -I "${debs[0]}" triggers)" = "activate-noawait ldconfig" ] || { echo "FAILED: the trigger"; exit 1; }

# 2. lintian: no error.
status=0
lintian --tag-display-limit 0 --fail-on error "${debs[@]}" > "$work/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian.log" || true
[ "$status" -eq 0 ] || { echo "FAILED: lintian finds errors"; exit 1; }

# 3. The symbols file lists what the library exports, each name with its version.
dpkg-deb -x "${debs[0]}" "$work/runtime"
exported=$(objdump -T "$work/runtime/$libdir/libcolorune.so.1.1.0" | awk '$NF ~ /^colorune_|^COLORUNE_/ { print $NF "@" $(NF-1) }' | LC_ALL=C sort)
listed=$(dpkg-deb -I "${debs[0]}" symbols | awk '/^ / { print $1 }' | LC_ALL=C sort)
[ "$exported" = "$listed" ] || { echo "FAILED: the symbols file lists:"; echo "$listed"; echo "the library exports:"; echo "$exported"; exit 1; }

# The archive kept its symbols through the stripping; the pkg-config file names /usr.
dpkg-deb -x "${debs[1]}" "$work/development"
symbols=$(nm "$work/development/$libdir/libcolorune.a")
grep -q ' T colorune_to_html$' <<< "$symbols" || { echo "FAILED: the packaged libcolorune.a has no symbols"; exit 1; }
pc=$(cat "$work/development/$libdir/pkgconfig/colorune.pc")
grep -qx 'prefix=/usr' <<< "$pc" && grep -qxF "libdir=\${prefix}/lib/$triplet" <<< "$pc" || { echo "FAILED: colorune.pc: $pc"; exit 1; }

# 4. Installed: none may be there before, and all go at the end.
for name in "${names[@]}"; do
  if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q installed; then
    echo "FAILED: $name is installed on this machine already; not touching it"
    exit 1
  fi
done
apt() { apt-get -y -q -o DPkg::Lock::Timeout=300 "$@"; }
# Purges those of the packages dpkg knows, however far their install got.
remove() {
  local known
  known=$(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${names[@]}" 2>/dev/null | awk '$2 != "un" { print $1 }' || true)
  [ -z "$known" ] || apt purge $known > "$work/purge.log" 2>&1 || cat "$work/purge.log"
}
trap remove EXIT
apt install "${debs[@]}" > "$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }

ldconfig -p | grep -qE "libcolorune.so.1 \(.*\) => (/usr)?/lib/$triplet/libcolorune.so.1$" || { echo "FAILED: ldconfig's cache has no libcolorune.so.1"; exit 1; }
grep -qE "libcolorune.so.1 => (/usr)?/lib/$triplet/libcolorune.so.1 " <<< "$(ldd /usr/bin/colorune)" ||
  { echo "FAILED: /usr/bin/colorune does not use the packaged library"; exit 1; }
gcc -std=c89 -Wall -Wextra -pedantic -Werror "$here/clients/client.c" $(pkg-config --cflags --libs colorune) -o "$work/c-pkg-config"
cmake -S "$here/clients/cmake" -B "$work/cmake" -DCMAKE_BUILD_TYPE=Release > "$work/cmake.log"
cmake --build "$work/cmake" >> "$work/cmake.log"
for client in "$work/c-pkg-config" "$work/cmake/client"; do
  grep -qE "libcolorune.so.1 => (/usr)?/lib/$triplet/libcolorune.so.1 " <<< "$(ldd "$client")" || { echo "FAILED: $client does not use the packaged library"; exit 1; }
done
# The client uses the markups, which came in 1.1: it needs libcolorune1 1.1 or later.
mkdir -p "$work/shlibdeps/debian"
printf 'Source: client\n\nPackage: client\nArchitecture: any\n' > "$work/shlibdeps/debian/control"
depends=$(cd "$work/shlibdeps" && dpkg-shlibdeps -O "$work/c-pkg-config" 2>&1)
grep -q 'libcolorune1 (>= 1\.1)' <<< "$depends" || { echo "FAILED: dpkg-shlibdeps says $depends"; exit 1; }

checks=0
for input in "$here"/golden/*.c "$here"/golden/*.cpp; do
  for set in "0 4:" "3 8:-l -p -t8" "12 4:-u -m" "17 2:-s -l -t2"; do
    read -r bits width <<< "${set%%:*}"
    # shellcheck disable=SC2086
    "$program" "$input" ${set#*:} > "$work/expected"
    # shellcheck disable=SC2086
    /usr/bin/colorune "$input" ${set#*:} | cmp -s "$work/expected" - || { echo "FAILED: /usr/bin/colorune $(basename "$input") [${set#*:}]"; exit 1; }
    for client in "$work/c-pkg-config" "$work/cmake/client"; do
      "$client" "$input" "$work/got" "$bits" "$width"
      cmp -s "$work/expected" "$work/got" || { echo "FAILED: $client $(basename "$input") [${set#*:}]"; exit 1; }
    done
    checks=$((checks + 1))
  done
done

remove
trap - EXIT
for name in "${names[@]}"; do
  ! dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q installed || { echo "FAILED: $name is still installed"; exit 1; }
done
echo "ok: the three packages hold what they should, lintian finds no error, and installed, the program and a pkg-config and a CMake client convert as the program does ($checks conversions each); removed"
