#!/usr/bin/env python3
"""Fails when a project include runs back up the library's layers.

Each folder of the library may include only the folders listed for it below (its own included): the
layers from the bottom are the installed headers, geometry, the engine's common vocabulary, the
region, the pair search, the walk and the exact solve (side by side, neither includes the other), the
certificates, the solve on top, and the interface. The host, the Python module, the benchmarks and the
tests stand outside the library: the host and the module see only the installed headers.

Usage: includes_point_down.py SOURCE_DIR      checks the tree
       includes_point_down.py --self-test      checks that an upward include is caught
"""
import pathlib
import re
import sys

HEADERS = "include/kelvani"
BELOW = {
    HEADERS: [],
    "geometry": [HEADERS],
    "engine/common": ["geometry", HEADERS],
    "engine/region": ["engine/common", "geometry", HEADERS],
    "engine/walk/pair_search": ["engine/region", "engine/common", "geometry", HEADERS],
    "engine/walk": ["engine/walk/pair_search", "engine/region", "engine/common", "geometry", HEADERS],
    "engine/exact": ["engine/region", "engine/common", "geometry", HEADERS],
    "engine/certificates": ["engine/exact", "engine/region", "engine/common", "geometry", HEADERS],
    "engine/solve": ["engine/certificates", "engine/exact", "engine/walk", "engine/walk/pair_search",
                     "engine/region", "engine/common", "geometry", HEADERS],
    "interface": ["engine/solve", "engine/certificates", "engine/exact", "engine/walk",
                  "engine/walk/pair_search", "engine/region", "engine/common", "geometry", HEADERS],
    "host": [HEADERS],
    "python": [HEADERS],
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def folder_of(path):
    """The layer folder a project path belongs to: the longest listed folder that holds it."""
    parent = str(pathlib.PurePosixPath(path).parent)
    if parent.startswith("include/kelvani"):
        return HEADERS
    matches = [f for f in BELOW if parent == f or parent.startswith(f + "/")]
    return max(matches, key=len) if matches else None


def target_of(included):
    """The project path an include names (installed headers are included as "kelvani/...")."""
    return "include/" + included if included.startswith("kelvani/") else included


def violations(sources):
    """(file, include) pairs whose include leaves the folders its layer may use; sources maps each
    project path to its text."""
    found = []
    for path, text in sources.items():
        layer = folder_of(path)
        if layer is None:
            continue
        allowed = {layer, *BELOW[layer]}
        for included in INCLUDE.findall(text):
            target = folder_of(target_of(included))
            if target is not None and target not in allowed:
                found.append((path, included))
    return found


def self_test():
    upward = {
        "engine/region/a.cpp": '#include "engine/walk/walk_cloud.h"\n',
        "engine/exact/b.h": '#include "engine/walk/facet_search.h"\n',
        "engine/walk/c.h": '#include "engine/region/support_oracle.h"\n#include "kelvani/kelvani.h"\n',
        "host/d.cpp": '#include "interface/entry.h"\n',
    }
    caught = violations(upward)
    expected = [("engine/region/a.cpp", "engine/walk/walk_cloud.h"),
                ("engine/exact/b.h", "engine/walk/facet_search.h"),
                ("host/d.cpp", "interface/entry.h")]
    if caught != expected:
        print("self-test: caught", caught, "expected", expected)
        return 1
    print("self-test: upward and sideways includes are caught")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = pathlib.Path(argv[1])
    sources = {}
    for folder in BELOW:
        for path in (root / folder).glob("**/*" if folder == HEADERS else "*"):
            if path.suffix in (".h", ".cpp", ".c"):
                sources[path.relative_to(root).as_posix()] = path.read_text()
    found = violations(sources)
    for path, included in found:
        print(f"{path}: includes \"{included}\", which lies above or beside its layer")
    print(f"{len(sources)} files checked, {len(found)} includes out of order")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
