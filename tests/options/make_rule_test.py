#!/usr/bin/env python3
"""A make rule that translates with the output option: the .tex is made,
the .ktx source stays as it was, a second make has nothing to do, and a
changed source with an error leaves the last good .tex in place, its log
named song.tex.klog. The log TeX keeps of song.tex, song.log, is never
touched. With "-o -" the same translation comes on standard output, the
screen on standard error.

Usage: make_rule_test.py KORVELT
"""
import os
import subprocess
import sys
import tempfile

SOURCE = b"Ein Lied:\n!!\n4 c d e f\n!!\nEnde.\n"
FAULTY = b"Ein Lied:\n!!\n4 c \\foo d\n!!\nEnde.\n"


def make(work, korvelt):
    return subprocess.run(["make", "--no-print-directory", f"KORVELT={korvelt}", "song.tex"], cwd=work,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=60)


def listing(work):
    return sorted(os.listdir(work))


def main():
    korvelt = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "Makefile"), "w") as f:
            f.write("%.tex: %.ktx ; $(KORVELT) -interaction=nonstopmode -o $@ $<\n")
        with open(os.path.join(work, "song.ktx"), "wb") as f:
            f.write(SOURCE)
        # The source's time lies in the past, so that a translation made now is newer.
        os.utime(os.path.join(work, "song.ktx"), (1_000_000_000, 1_000_000_000))
        tex_log = b"This is TeX's log of song.tex.\n"
        with open(os.path.join(work, "song.log"), "wb") as f:
            f.write(tex_log)

        first = make(work, korvelt)
        if first.returncode != 0:
            failures.append(f"first make failed ({first.returncode}): {first.stderr.decode(errors='replace')}")
        with open(os.path.join(work, "song.ktx"), "rb") as f:
            if f.read() != SOURCE:
                failures.append("the source was changed")
        try:
            with open(os.path.join(work, "song.tex"), "rb") as f:
                translation = f.read()
            if not (translation.startswith(b" %%% This is KORVELT") and b"\\beginsong" in translation
                    and translation.endswith(b"\\bye\n")):
                failures.append(f"song.tex is not the translation: {translation[:200]!r}")
        except FileNotFoundError:
            failures.append("song.tex was not made")
            translation = b""
        if listing(work) != ["Makefile", "song.ktx", "song.log", "song.tex"]:
            failures.append(f"files after the first make: {listing(work)}")

        piped = subprocess.run([korvelt, "-interaction=nonstopmode", "-o", "-", "song.ktx"], cwd=work,
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        if piped.returncode != 0 or piped.stdout != translation:
            failures.append(f"-o - gave exit code {piped.returncode} and {piped.stdout[:200]!r}")
        if not piped.stderr.startswith(b"**********  This is KORVELT"):
            failures.append(f"-o - screen on standard error: {piped.stderr[:200]!r}")
        if listing(work) != ["Makefile", "song.ktx", "song.log", "song.tex"]:
            failures.append(f"files after -o -: {listing(work)}")

        second = make(work, korvelt)
        if second.returncode != 0 or b"up to date" not in second.stdout:
            failures.append(f"the second make did not find song.tex up to date: {second.stdout!r}")

        # An error in the source: make fails, the last translation stays, the log tells why.
        with open(os.path.join(work, "song.ktx"), "wb") as f:
            f.write(FAULTY)
        os.utime(os.path.join(work, "song.ktx"), (2_000_000_000, 2_000_000_000))
        third = make(work, korvelt)
        if third.returncode == 0:
            failures.append("make succeeded on a source with an error")
        with open(os.path.join(work, "song.tex"), "rb") as f:
            if f.read() != translation:
                failures.append("a failed run changed song.tex")
        if listing(work) != ["Makefile", "song.ktx", "song.log", "song.tex", "song.tex.klog"]:
            failures.append(f"files after the failed make: {listing(work)}")
        with open(os.path.join(work, "song.log"), "rb") as f:
            if f.read() != tex_log:
                failures.append("TeX's song.log was changed")
    for failure in failures:
        print(f"make rule: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
