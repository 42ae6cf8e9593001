#!/usr/bin/env python3
"""Translates the same scores written in code page 437 and in UTF-8: the
exit codes must be equal, and the screen and every file left behind must
hold the same characters, but for the screen's line that says UTF-8 was
detected.

  same_scores_test.py KORVELT
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path[:0] = [HERE, os.path.join(ROOT, "tests", "tex")]
import scores  # noqa: E402
from source_encodings import BOM, as_cp437, as_utf8, cp437_text  # noqa: E402

DETECTED = "Die Quelle wird als UTF-8 gelesen.\n"
# Umlauts and music characters in text, so that every score is UTF-8 beyond ASCII.
HEAD = "% Grüße für Flöte und Bässe: ² ⁿ ° µ £ § « » ß √\nÜber die Brücke, süß und schön.\n"
KEYS = b"\n" * 40 + b"n\n"


def sources():
    """(name, code page 437 bytes) of the scores to translate both ways."""
    found = []
    with open(os.path.join(ROOT, "examples", "song.tex"), "rb") as f:
        found.append(("the example", as_cp437(HEAD) + f.read()))
    golden = os.path.join(ROOT, "tests", "golden")
    for case in sorted(os.listdir(golden)):
        path = os.path.join(golden, case, "files", "song.tex")
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        if case.startswith("utf8-"):
            # Those that code page 437 can hold, without their byte-order mark.
            data = as_cp437(data.removeprefix(BOM).decode("utf-8"))
        elif case.startswith("piece-"):
            data = as_cp437(HEAD) + data
        else:
            continue
        if data is not None:
            found.append((f"golden {case}", data))
    for i, data in enumerate(scores.generate(7, 30)):
        found.append((f"generated score {i}", as_cp437(HEAD) + data))
    return found


def run(korvelt, source):
    """The exit code, the screen and the files the run leaves, as texts."""
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "song.tex"), "wb") as f:
            f.write(source)
        done = subprocess.run([korvelt, "song"], cwd=work, input=KEYS, capture_output=True, timeout=30,
                              env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8"})
        files = {}
        for name in sorted(os.listdir(work)):
            with open(os.path.join(work, name), "rb") as f:
                files[name] = f.read().replace(work.upper().encode(), b"@DIR@")
        return done.returncode, done.stdout.decode("utf-8", errors="replace").replace(work.upper(), "@DIR@"), files


def main():
    korvelt = os.path.abspath(sys.argv[1])
    failures = 0
    checked = 0
    for name, source in sources():
        utf8 = as_utf8(source)
        if utf8 == source:
            continue
        checked += 1
        code_a, screen_a, files_a = run(korvelt, source)
        code_b, screen_b, files_b = run(korvelt, utf8)
        problems = []
        if code_a != code_b:
            problems.append(f"exit codes {code_a} and {code_b}")
        if DETECTED in screen_a or screen_b.count(DETECTED) != 1:
            problems.append("the detection line is missing or where it does not belong")
        if screen_a.replace("\x15", "\u00a7") != screen_b.replace(DETECTED, "", 1):
            problems.append("the screens differ")
        if sorted(files_a) != sorted(files_b):
            problems.append(f"files {sorted(files_a)} and {sorted(files_b)}")
        else:
            for file in files_a:
                if cp437_text(files_a[file]) != files_b[file].decode("utf-8", errors="replace"):
                    problems.append(f"{file} differs")
        if problems:
            failures += 1
            print(f"{name}: " + "; ".join(problems))
    print(f"{checked} scores translated in both encodings, {failures} differ")
    return 1 if failures or checked < 30 else 0


if __name__ == "__main__":
    sys.exit(main())
