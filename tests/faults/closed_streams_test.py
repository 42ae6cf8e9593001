#!/usr/bin/env python3
"""Runs korvelt with standard input, output and error closed and compares
each run with one on /dev/null: the exit code, the translation, the log and
(where standard output is open) the screen must be the same.

Usage: closed_streams_test.py KORVELT

The source is larger than the reader's buffer and has errors before and
after its first 64 KB, so that the questions are asked while the source is
open: a source opened on a closed descriptor 0 would be read as the answers,
and a translation opened on descriptor 1 would get the screen.
"""
import os
import subprocess
import sys
import tempfile

# Three sharps on one note: an error, which asks a question.
ERROR_LINE = b"xxxc 4 d\n"
MUSIC_LINE = b"4 c d e f 8 g a h 2 c'\n"


def make_source():
    lines = [b"Text vor der Musik.\n", b"!!\n"]
    for i in range(12000):
        lines.append(ERROR_LINE if i % 1500 == 7 else MUSIC_LINE)
    lines += [b"!!\n", b"Text nach der Musik.\n"]
    return b"".join(lines)


# (what is closed, the same streams on /dev/null instead)
CASES = [
    ("<&-", "</dev/null"),
    ("<&- >&-", "</dev/null >/dev/null"),
    ("<&- >&- 2>&-", "</dev/null >/dev/null 2>/dev/null"),
]


def run(korvelt, work, source, redirections):
    """Runs korvelt on a fresh copy of the source; returns what it left."""
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    with open(os.path.join(work, "song.tex"), "wb") as f:
        f.write(source)
    # exec keeps the shell's closed descriptors closed for korvelt.
    process = subprocess.run(["sh", "-c", 'exec "$0" song ' + redirections, korvelt], cwd=work,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60,
                             env={"LC_ALL": "C", "PATH": os.environ.get("PATH", "/usr/bin:/bin")})
    files = {}
    for name in sorted(os.listdir(work)):
        with open(os.path.join(work, name), "rb") as f:
            files[name] = f.read()
    return process.returncode, process.stdout, files


def main():
    korvelt = os.path.abspath(sys.argv[1])
    source = make_source()
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for closed, open_ in CASES:
            reference = run(korvelt, work, source, open_)
            if reference[0] != 2 or set(reference[2]) != {"song.tex", "song.tem", "song.log"}:
                failures.append(f"with {open_!r}: exit code {reference[0]}, files {sorted(reference[2])}; "
                                "expected 2 and the source, translation and log")
                continue
            code, screen, files = run(korvelt, work, source, closed)
            if code != reference[0]:
                failures.append(f"with {closed!r}: exit code {code}, with {open_!r} {reference[0]}")
            if files.get("song.tex") != source:
                failures.append(f"with {closed!r}: the source changed")
            for name in ("song.tem", "song.log"):
                if files.get(name) != reference[2][name]:
                    failures.append(f"with {closed!r}: {name} differs from the run with {open_!r}")
            if ">&-" not in closed and screen != reference[1]:
                failures.append(f"with {closed!r}: the screen differs from the run with {open_!r}")
            if sorted(files) != sorted(reference[2]):
                failures.append(f"with {closed!r}: files {sorted(files)}, expected {sorted(reference[2])}")
    for failure in failures:
        print(f"closed standard streams: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
