#!/usr/bin/env bash
# Installs the build in $1 (sources in $2) into a temporary prefix and uses all three parts from there:
#   the library: its SONAME, the supported headers only (the legacy ones in their own folder), no static
#     archive, only the documented symbols exported, and the C example built against the installed tree
#     twice, through find_package(Kelvani) (and installed in a prefix of its own) and through pkg-config,
#     each run with no hint where the library is (no LD_LIBRARY_PATH, no ldconfig): their run path finds it;
#   the command line: a solve with the installed library, found from the program's own place, and its
#     manual page, which names every option the program's help lists;
#   the Python module, in the interpreter $3's layout under the prefix ("-" when it is not built).
set -euo pipefail
build=$1
source=$(cd "$2" && pwd)
python=$3
expected="optimal: x = (60, 60, 60), c.x = 105"

fail() { echo "$*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

library=$(find "$prefix" -name 'libkelvani.so' -print -quit)
[[ -n "$library" ]] || fail "no libkelvani.so installed under $prefix"
soname=$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\].*/\1/p')
[[ "$soname" == libkelvani.so.1 ]] || fail "SONAME is '$soname', not libkelvani.so.1"
libdir=$(dirname "$library")
archives=$(find "$prefix" -name '*.a')
[[ -z "$archives" ]] || fail "a static archive is installed: $archives (the library is installed shared only)"

# Headers: kelvani.h and what it includes; the legacy C++ headers in kelvani/legacy/; nothing else.
headers=$(cd "$prefix/include" && find . -type f | sort | tr '\n' ' ')
legacy=$(cd "$source/include/kelvani/legacy" && find . -type f -name '*.h' | sort | sed 's|^\./|./kelvani/legacy/|' | tr '\n' ' ')
wanted=$(printf '%s\n' ./kelvani/export.h ./kelvani/kelvani.h $legacy | sort | tr '\n' ' ')
[[ "$headers" == "$wanted" ]] || fail "installed headers: $headers; expected: $wanted"

# Exported symbols: the entries, the file entry's variables and functions, the exported classes.
allowed='^(SolveSLP_WMTR|kelvani_[a-z_]+|starttimer|finishtimer|timestamps|summtimes|cumulcount|resumecount|stopcount|keys|active|stat_direction|(Point|Vector|DataVector|Permutation|kFace|Facet|ExtremePoint|ProcessAg|InputAg|ResultAg|kelvani::Error)::.*|Dot\(Vector const&, Vector const&\)|SortByStaticOrder\(.*|(StartTiming|RecordTime|ResumeCumulTime|StopCumulTime)\(\)|(typeinfo|typeinfo name|vtable) for kelvani::Error)$'
stray=$(nm -D --defined-only -C "$library" | sed 's/^[0-9a-f]* [A-Za-z] //' | grep -Ev "$allowed" || true)
[[ -z "$stray" ]] || fail "symbols exported beyond the documented interface:"$'\n'"$stray"

# Fails unless the run path of a program built against the installed tree holds the installed library
# folder: then it finds the library whatever the loader's cache holds.
require_runpath() {
  local how=$1 program=$2 runpath entry
  runpath=$(readelf -d "$program" | sed -n 's/.*Library runpath: \[\(.*\)\].*/\1/p')
  IFS=: read -ra entries <<<"$runpath"
  for entry in "${entries[@]}"; do
    [[ -n "$entry" && "$(realpath -m "$entry")" == "$(realpath "$libdir")" ]] && return 0
  done
  fail "$how: the run path '$runpath' does not hold $libdir"
}

# Runs such a program without LD_LIBRARY_PATH: it must print the example's answer.
check() {
  local how=$1 program=$2 printed
  require_runpath "$how" "$program"
  printed=$(env -u LD_LIBRARY_PATH "$program")
  [[ "$printed" == "$expected" ]] || fail "$how: printed '$printed', not '$expected'"
}

cmake -S "$source/examples/api" -B "$work/with-cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/with-cmake" >/dev/null
check "find_package(Kelvani)" "$work/with-cmake/solve"
# Installed, the program loses CMake's run path of its build tree and keeps the package's.
cmake --install "$work/with-cmake" --prefix "$work/consumer" >/dev/null
check "find_package(Kelvani), installed" "$work/consumer/bin/solve"

# shellcheck disable=SC2046  # the flags are meant to split into words
cc -std=c99 -Wall -Wextra -Werror "$source/examples/api/solve.c" -o "$work/with-pkg-config" \
  $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs kelvani)
check "pkg-config" "$work/with-pkg-config"

# A C++ host of the file entry's exported classes and variables, from the legacy folder.
printf '#include <kelvani/legacy/process_ag.h>\n#include <kelvani/legacy/timing.h>\nint main() { return timestamps.empty() && Point(3).coordinates.size() == 3 ? 0 : 1; }\n' \
  >"$work/legacy.cpp"
# shellcheck disable=SC2046
c++ -std=c++17 "$work/legacy.cpp" -o "$work/legacy" $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs kelvani)
require_runpath "the legacy C++ host" "$work/legacy"
env -u LD_LIBRARY_PATH "$work/legacy" || fail "the legacy C++ host failed"

# The command line, with no hint where the library is.
cli=$prefix/bin/kelvani
[[ -x "$cli" ]] || fail "no kelvani program installed under $prefix/bin"
solved=$(cd "$work" && env -u KELVANI_LIBRARY "$cli" solve "$source/examples/simplex-3d.txt" --out "$work/cli" --json)
grep -q '"outcome": "optimal"' <<<"$solved" || fail "the installed kelvani printed: $solved"
manual=$prefix/share/man/man1/kelvani.1
[[ -f "$manual" ]] || fail "no manual page installed at $manual"
for command in solve view region; do
  for option in $("$cli" "$command" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    grep -qF -- "${option//-/\\-}" "$manual" || fail "the manual page does not name '$command $option'"
  done
done

if [[ "$python" != "-" ]]; then
  module=$(find "$prefix" -name 'kelvani*.so' -path '*-packages/*' -print -quit)
  [[ -n "$module" ]] || fail "no Python module installed under $prefix"
  layout=$("$python" -c "import sys, sysconfig; p = sysconfig.get_path('platlib', 'posix_prefix', vars={'platbase': '', 'base': ''}); print(p.replace('site-packages', 'dist-packages') if any(q.endswith('dist-packages') for q in sys.path) else p)")
  [[ "$(dirname "$module")" == "$prefix$layout" ]] || fail "the Python module is at $module, not in $prefix$layout"
  answer=$(cd "$work" && PYTHONPATH=$(dirname "$module") "$python" -c \
    "import kelvani; r = kelvani.solve([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]], [1, 0.5, 0.25], 10, 'zonoid', 0.3); print(r.status, round(r.fun, 9))")
  [[ "$answer" == "optimal 105.0" ]] || fail "the installed Python module answered '$answer'"
fi
