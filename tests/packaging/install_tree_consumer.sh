#!/usr/bin/env bash
# Installs the build in $1 into a temporary prefix, checks the library's SONAME, then builds the C
# example of the sources in $2 against the installed tree twice, through find_package(Kelvani) and
# through pkg-config, and runs both builds.
set -euo pipefail
build=$1
source=$2
expected="optimal: x = (60, 60, 60), c.x = 105"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

library=$(find "$prefix" -name 'libkelvani.so' -print -quit)
[[ -n "$library" ]] || { echo "no libkelvani.so installed under $prefix" >&2; exit 1; }
soname=$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\].*/\1/p')
[[ "$soname" == libkelvani.so.0 ]] || { echo "SONAME is '$soname', not libkelvani.so.0" >&2; exit 1; }
[[ -f "$prefix/include/kelvani/kelvani.h" ]] || { echo "kelvani/kelvani.h is not installed" >&2; exit 1; }
libdir=$(dirname "$library")

check() {
  local how=$1 program=$2 printed
  printed=$("$program")
  [[ "$printed" == "$expected" ]] || { echo "$how: printed '$printed', not '$expected'" >&2; exit 1; }
}

cmake -S "$source/examples/api" -B "$work/with-cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/with-cmake" >/dev/null
check "find_package(Kelvani)" "$work/with-cmake/solve"

# shellcheck disable=SC2046  # the flags are meant to split into words
cc -std=c99 -Wall -Wextra -Werror "$source/examples/api/solve.c" -o "$work/with-pkg-config" \
  $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs kelvani) -Wl,-rpath,"$libdir"
check "pkg-config" "$work/with-pkg-config"
