#!/usr/bin/env python3
"""Turns an input kept by the fuzzer into a golden case folder:
    scripts/fuzz_to_golden.py FINDING CASE-NAME
The first three bytes of the input chose the keys, the options and modes,
and the output and batch file (scripts/fuzz.sh tells every bit); the rest is
the source. The case gets the source, the same keys and the same command
line; record its expected results with tests/run_golden.py --record once the
fault is fixed, and read them through."""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KEYS = b"123456789+-yjnnx \r+-yn0"  # as in fuzz/translate_fuzzer.cpp
CHOICE_BYTES = 3  # keys, modes, files; then the source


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


def parameters_from(modes, files):
    """The command line the fuzz target ran with for these mode and file bytes."""
    parameters = []
    interaction = modes & 7
    if 1 <= interaction <= 4:
        parameters.append("-interaction=" + ["errorstopmode", "scrollmode", "batchmode", "nonstopmode"][interaction - 1])
    if modes & 8:
        parameters.append("-halt-on-error")
    if modes & 16:
        parameters.append("-file-line-error")
    encoding = (modes >> 5) & 3
    if encoding in (1, 2):
        parameters.append("-encoding=" + ["utf8", "cp437"][encoding - 1])
    output = files & 3
    if output == 2 and files & 16:
        output = 0  # on the real file system the target gives no -o for "-"
    if output:
        parameters += ["-o", ["out.tex", "-", "song.tex"][output - 1]]
    parameters.append("song")
    batch_file = (files >> 2) & 3
    if batch_file:
        parameters.append(["!undo.bat", "!undo.sh", "!"][batch_file - 1])
    return parameters


def main():
    finding, name = sys.argv[1], sys.argv[2]
    data = open(finding, "rb").read()
    if len(data) < CHOICE_BYTES:
        sys.exit(f"{finding}: shorter than its {CHOICE_BYTES} choice bytes, never run by the fuzz target")
    case = os.path.join(ROOT, "tests", "golden", name)
    os.makedirs(os.path.join(case, "files"), exist_ok=True)
    with open(os.path.join(case, "files", "song.tex"), "wb") as f:
        f.write(data[CHOICE_BYTES:])
    with open(os.path.join(case, "keys"), "wb") as f:
        f.write(keys_from(data[0]))
    parameters = parameters_from(data[1], data[2])
    if parameters != ["song"]:
        with open(os.path.join(case, "args"), "w") as f:
            f.write("".join(p + "\n" for p in parameters))
    print(f"wrote {case}; now fix the fault, then record and read through:\n"
          f"  python3 tests/run_golden.py --record build/korvelt {case}")


if __name__ == "__main__":
    main()
