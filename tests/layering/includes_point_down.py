#!/usr/bin/env python3
"""Fails when a project include runs back up the library's layers, or when the legacy-free layers reach
the exported legacy interface.

Each folder of the library may include only the folders listed for it below (its own included): from
the bottom the supported headers (include/kelvani), the exported legacy interface
(include/kelvani/legacy), geometry, the engine's common vocabulary, the region, the pair search, the walk
and the exact solve (side by side, neither includes the other), the certificates, the solve, the file
formats (interface/files), the legacy adapters (legacy/) and the entries (interface/). The host, the
Python module, the benchmarks and the tests stand outside the library: the host and the module see only
the installed headers.

The region, the exact solve, the certificates, the solve and the file formats are legacy-free: no file
there includes a header of include/kelvani/legacy, directly or through other project headers. Only the
walk (which is made of the exported classes), geometry (which defines them), the legacy adapters and the
entries use them.

Usage: includes_point_down.py SOURCE_DIR      checks the tree
       includes_point_down.py --self-test      checks that an upward include is caught
"""
import pathlib
import re
import sys

HEADERS = "include/kelvani"
LEGACY = "include/kelvani/legacy"
ENGINE = ["engine/solve", "engine/certificates", "engine/exact", "engine/walk", "engine/walk/pair_search",
          "engine/region", "engine/common"]
BELOW = {
    HEADERS: [],
    LEGACY: [HEADERS],
    "geometry": [LEGACY, HEADERS],
    "engine/common": ["geometry", HEADERS],
    "engine/region": ["engine/common", "geometry", HEADERS],
    "engine/walk/pair_search": ["engine/region", "engine/common", "geometry", LEGACY, HEADERS],
    "engine/walk": ["engine/walk/pair_search", "engine/region", "engine/common", "geometry", LEGACY, HEADERS],
    "engine/exact": ["engine/region", "engine/common", "geometry", HEADERS],
    "engine/certificates": ["engine/exact", "engine/region", "engine/common", "geometry", HEADERS],
    "engine/solve": ENGINE[1:] + ["geometry", HEADERS],
    "interface/files": ENGINE + ["geometry", HEADERS],
    "legacy": ["interface/files"] + ENGINE + ["geometry", LEGACY, HEADERS],
    "interface": ["legacy", "interface/files"] + ENGINE + ["geometry", LEGACY, HEADERS],
    "host": [LEGACY, HEADERS],
    "python": [HEADERS],
}
LEGACY_FREE = ["engine/common", "engine/region", "engine/exact", "engine/certificates", "engine/solve",
               "interface/files"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def folder_of(path):
    """The layer folder a project path belongs to: the longest listed folder that holds it."""
    parent = str(pathlib.PurePosixPath(path).parent)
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


def legacy_reached(sources):
    """(file, chain) for files of the legacy-free layers whose includes reach a legacy header, with the
    chain of includes that gets there."""
    includes = {path: [target_of(i) for i in INCLUDE.findall(text)] for path, text in sources.items()}
    found = []
    for path in sources:
        if folder_of(path) not in LEGACY_FREE:
            continue
        chains = {path: [path]}
        frontier = [path]
        while frontier:
            current = frontier.pop()
            for target in includes.get(current, []):
                if target in chains:
                    continue
                chains[target] = chains[current] + [target]
                if folder_of(target) == LEGACY:
                    found.append((path, chains[target]))
                    frontier = []
                    break
                frontier.append(target)
    return found


def self_test():
    upward = {
        "engine/region/a.cpp": '#include "engine/walk/walk_cloud.h"\n',
        "engine/exact/b.h": '#include "engine/walk/facet_search.h"\n',
        "engine/walk/c.h": '#include "engine/region/support_oracle.h"\n#include "kelvani/kelvani.h"\n',
        "host/d.cpp": '#include "interface/entry.h"\n',
        "engine/region/e.h": '#include "kelvani/legacy/point.h"\n',
    }
    caught = violations(upward)
    expected = [("engine/region/a.cpp", "engine/walk/walk_cloud.h"),
                ("engine/exact/b.h", "engine/walk/facet_search.h"),
                ("host/d.cpp", "interface/entry.h"),
                ("engine/region/e.h", "kelvani/legacy/point.h")]
    if caught != expected:
        print("self-test: caught", caught, "expected", expected)
        return 1
    through = {
        "engine/solve/f.cpp": '#include "engine/walk/g.h"\n',
        "engine/walk/g.h": '#include "engine/walk/h.h"\n',
        "engine/walk/h.h": '#include "kelvani/legacy/facet.h"\n',
        "engine/walk/clean.h": '#include "engine/region/support_oracle.h"\n',
        "engine/solve/i.cpp": '#include "engine/walk/clean.h"\n',
    }
    reached = legacy_reached(through)
    if reached != [("engine/solve/f.cpp", ["engine/solve/f.cpp", "engine/walk/g.h", "engine/walk/h.h",
                                           "include/kelvani/legacy/facet.h"])]:
        print("self-test: legacy reached", reached)
        return 1
    print("self-test: upward, sideways and legacy includes are caught")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = pathlib.Path(argv[1])
    sources = {}
    for folder in BELOW:
        for path in (root / folder).glob("*"):
            if path.suffix in (".h", ".cpp", ".c"):
                sources[path.relative_to(root).as_posix()] = path.read_text()
    found = violations(sources)
    for path, included in found:
        print(f"{path}: includes \"{included}\", which lies above or beside its layer")
    reached = legacy_reached(sources)
    for path, chain in reached:
        print(f"{path}: reaches the legacy interface through " + " -> ".join(chain[1:]))
    print(f"{len(sources)} files checked, {len(found)} includes out of order, {len(reached)} legacy-free files "
          "that reach the legacy interface")
    return 1 if found or reached else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
