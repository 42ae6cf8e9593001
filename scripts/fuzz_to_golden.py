#!/usr/bin/env python3
"""Turns an input kept by the fuzzer into a golden case folder:
    scripts/fuzz_to_golden.py FINDING CASE-NAME
The first byte of the input chose the keys; the rest is the source. The
case gets the source and the same keys; record its expected results with
tests/run_golden.py --record once the fault is fixed, and read them through."""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KEYS = b"123456789+-yjnnx \r+-yn0"  # as in fuzz/translate_fuzzer.cpp


def keys_from(seed):
    """The answers the fuzz target typed for this seed, one burst per line."""
    state = (seed * 2654435761 + 1) & 0xFFFFFFFF
    lines = []
    for _ in range(64):
        state = (state * 1103515245 + 12345) & 0xFFFFFFFF
        pick = (state >> 16) % len(KEYS)
        burst = bytes([KEYS[pick]])
        if (state >> 8) % 5 == 0:
            burst = bytes([KEYS[(pick + 3) % len(KEYS)]]) + burst
        # One line per burst; its last character counts. An Enter alone is an empty line.
        lines.append(b"" if burst[-1:] == b"\r" else burst.replace(b"\r", b""))
    return b"\n".join(lines) + b"\n"


def main():
    finding, name = sys.argv[1], sys.argv[2]
    data = open(finding, "rb").read()
    case = os.path.join(ROOT, "tests", "golden", name)
    os.makedirs(os.path.join(case, "files"), exist_ok=True)
    with open(os.path.join(case, "files", "song.tex"), "wb") as f:
        f.write(data[1:])
    with open(os.path.join(case, "keys"), "wb") as f:
        f.write(keys_from(data[0]) if data else b"")
    print(f"wrote {case}; now fix the fault, then record and read through:\n"
          f"  python3 tests/run_golden.py --record build/korvelt {case}")


if __name__ == "__main__":
    main()
