#!/usr/bin/env python3
"""Fails on an include that points up a layer of src/.

The layers, from the bottom: platform (everything that touches the host),
source (the reader and the diagnostics), the translator (music, notes, lists
and commands, which may include each other), driver (the job). main.cpp sits
on top. A file may include its own layer and the layers below it.

Usage: check_layers.py [SRC]
"""
import pathlib
import re
import sys

LAYERS = {"platform": 0, "source": 1, "music": 2, "notes": 2, "lists": 2, "commands": 2, "driver": 3}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/([^"]+)"', re.MULTILINE)


def upward_includes(src):
    found = set()
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or len(path.relative_to(src).parts) < 2:
            continue
        layer = path.relative_to(src).parts[0]
        for match in INCLUDE.finditer(path.read_text(encoding="utf-8")):
            target = match.group(1)
            if target not in LAYERS:
                raise SystemExit(f"{path}: includes {target}/, a folder of no known layer")
            if LAYERS[target] > LAYERS[layer]:
                found.add((path.relative_to(src).as_posix(), f"{target}/{match.group(2)}"))
    return found


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    for folder in sorted(p.name for p in src.iterdir() if p.is_dir()):
        if folder not in LAYERS:
            print(f"layers: src/{folder}/ belongs to no layer")
            return 1
    found = upward_includes(src)
    failures = [f"layers: {a} includes {b}, which is a layer above it" for a, b in sorted(found)]
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
