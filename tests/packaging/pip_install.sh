#!/usr/bin/env bash
# `pip install .` from a copy of the checkout in $1, offline, into a fresh virtual environment of the
# interpreter $2 that sees the system's packages (setuptools, wheel, numpy from Debian): the module
# builds through CMake, installs with its library, and solves.
set -euo pipefail
source=$(cd "$1" && pwd)
python=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/checkout"
tar -C "$source" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$work/checkout" -xf -
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install --quiet --no-build-isolation --no-index --no-cache-dir "$work/checkout" \
  >"$work/pip.log" 2>&1 || { cat "$work/pip.log" >&2; exit 1; }
answer=$(cd "$work" && "$work/venv/bin/python" -c \
  "import kelvani; r = kelvani.solve([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]], [1, 0.5, 0.25], 10, 'zonoid', 0.3); print(r.status, round(r.fun, 9))")
[[ "$answer" == "optimal 105.0" ]] || { echo "the pip-installed module answered '$answer'" >&2; exit 1; }
