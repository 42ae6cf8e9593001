#!/usr/bin/env python3
"""Runs plain TeX, with stub-macros.tex loaded first, on translations.

  run_tex_test.py KORVELT [--count N] [--seed S] [--fuzz-corpus DIR]

The translations come from the example, from every golden case that ends
with exit code 0 (its expected translation), from N generated scores
(scores.py), from the example and some of those scores written in UTF-8,
with umlauts and a byte-order mark, and, on request, from the inputs of a fuzzing corpus (whose
first three bytes choose the keys and the command line and are dropped here). Every source that korvelt
translates with exit code 0 must go through TeX without an error; for each
one that does not, the source, the TeX error and the translated lines
around it are shown, and the test fails.
"""
import argparse
import collections
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
STUB = os.path.join(HERE, "stub-macros.tex")
HEADER = b" %%% This is KORVELT"
sys.path[:0] = [HERE, os.path.join(ROOT, "tests", "utf8")]
import scores  # noqa: E402
from source_encodings import BOM, as_utf8  # noqa: E402

# Text, a text argument and quoted TeX beyond ASCII, which TeX reads as bytes.
UTF8_HEAD = "Grüße für Flöte — 5 €, süß.\n!!\n4 c ^<ä ö ü ß>d \"\\hbox{Ärger über €}\" e ß f\n!!\n".encode()
UTF8_JOB = "in UTF-8"


def golden_translations():
    """(name, translation) of every golden case with exit code 0."""
    cases = []
    golden = os.path.join(ROOT, "tests", "golden")
    for case in sorted(os.listdir(golden)):
        folder = os.path.join(golden, case)
        with open(os.path.join(folder, "exit")) as f:
            if f.read().strip() != "0":
                continue
        for base, _dirs, names in os.walk(os.path.join(folder, "expected")):
            for name in names:
                with open(os.path.join(base, name), "rb") as f:
                    data = f.read()
                if data.removeprefix(BOM).startswith(HEADER):
                    cases.append((f"golden {case} ({name})", data))
    return cases


def translate(korvelt, source, work):
    """korvelt's exit code and, after exit code 0, its translation."""
    with open(os.path.join(work, "song.tex"), "wb") as f:
        f.write(source)
    # No keys at all: the program must not wait for one after a clean run.
    run = subprocess.run([korvelt, "song"], cwd=work, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
    if run.returncode != 0:
        return run.returncode, None
    with open(os.path.join(work, "song.tex"), "rb") as f:
        translation = f.read()
    # A source without music is left as it is, and is no translation.
    return 0, translation if translation.removeprefix(BOM).startswith(HEADER) else None


def run_tex(translation, work, strict=False):
    """None when TeX takes the translation without an error, else the error."""
    with open(os.path.join(work, "music.tex"), "wb") as f:
        f.write(translation)
    try:
        run = subprocess.run(["tex", "-interaction=nonstopmode", "-halt-on-error",
                              "-jobname=check",
                              r"\input " + STUB + (r" \strictchecks" if strict else "") + r" \input music.tex"],
                             cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                             timeout=60)
    except subprocess.TimeoutExpired:
        return "TeX did not end within 60 seconds"
    try:
        with open(os.path.join(work, "check.log"), "rb") as f:
            log = f.read().decode("latin-1")
    except FileNotFoundError:
        log = run.stdout.decode("latin-1")
    error = re.search(r"^! .*(?:\n.*){0,6}", log, re.MULTILINE)
    if error:
        return error.group(0)
    if run.returncode != 0:
        return f"TeX ended with exit code {run.returncode}"
    return None


def check(korvelt, strict, name, source, translation):
    """(name, source, translation, exit code, TeX error or None)."""
    work = tempfile.mkdtemp(prefix="korvelt-tex-")
    try:
        code = 0
        if translation is None:
            code, translation = translate(korvelt, source, work)
            if translation is None:
                return name, source, None, code, None
        return name, source, translation, 0, run_tex(translation, work, strict)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def context(translation, error):
    """The translated lines around the line that TeX names in its error."""
    line = re.search(r"^l\.(\d+) ", error, re.MULTILINE)
    lines = translation.decode("utf-8" if translation.startswith(BOM) else "cp437", errors="replace").splitlines()
    if not line:
        return ""
    n = int(line.group(1))
    first = max(1, n - 3)
    return "\n".join(f"{i:4}: {lines[i - 1]}" for i in range(first, min(n, len(lines)) + 1))


# Translations that the stub must reject, or it proves nothing: a pitch that
# is no number, too many dots, a sharp for another note, a beam beyond the
# group's pitches, a list element that closes the group's argument, a beam
# without a group, a chord left open and a song left open.
MUST_FAIL = [
    rb"\beginsong \v{1x}\endsong \bye",
    rb"\beginsong \v1\.6\endsong \bye",
    rb"\beginsong \x1\v2\endsong \bye",
    rb"\beginsong \group{\\{\v1}}{\\1}\ubeam12\go\endsong \bye",
    rb"\beginsong \group{\\{\v1}\\{\klein}{\\1}\go\endsong \bye",
    rb"\beginsong \ubeam12\go\endsong \bye",
    rb"\beginsong \lchord\v1\v3\endsong \bye",
    rb"\beginsong \v1 \bye",
]


def stub_rejects_faults():
    with tempfile.TemporaryDirectory() as work:
        accepted = [t for t in MUST_FAIL if run_tex(t, work) is None]
    for translation in accepted:
        print(f"the stub macros accept a faulty translation: {translation.decode()}")
    return not accepted


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korvelt")
    parser.add_argument("--count", type=int, default=400, help="generated scores")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--fuzz-corpus", help="also translate the inputs of this corpus")
    parser.add_argument("--strict", action="store_true",
                        help="add the stub's checks of the music's sense, and generate the kinds of score "
                             "known to fail them (to explore, not to gate)")
    args = parser.parse_args()
    # Sources are shown decoded; a terminal that cannot show a character must not end the run.
    sys.stdout.reconfigure(errors="backslashreplace")

    if shutil.which("tex") is None:
        print("tex: plain TeX is not installed (Debian: texlive-binaries and texlive-base)")
        return 1
    korvelt = os.path.abspath(args.korvelt)
    if not stub_rejects_faults():
        return 1

    jobs = []
    with open(os.path.join(ROOT, "examples", "song.tex"), "rb") as f:
        jobs.append(("example examples/song.tex", f.read(), None))
    jobs += [(name, None, data) for name, data in golden_translations()]
    generated = scores.generate(args.seed, args.count, gaps=args.strict)
    for i, source in enumerate(generated):
        jobs.append((f"generated score {i} (seed {args.seed})", source, None))
    jobs.append((f"example {UTF8_JOB} with a byte-order mark", BOM + UTF8_HEAD + as_utf8(jobs[0][1]), None))
    for i, source in enumerate(generated[:40]):
        jobs.append((f"generated score {i} (seed {args.seed}) {UTF8_JOB}", UTF8_HEAD + as_utf8(source), None))
    if args.fuzz_corpus:
        for name in sorted(os.listdir(args.fuzz_corpus)):
            with open(os.path.join(args.fuzz_corpus, name), "rb") as f:
                data = f.read()
            if len(data) > 3:
                jobs.append((f"fuzz input {name}", data[3:], None))

    workers = max(2, os.cpu_count() or 2)
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        results = list(pool.map(lambda job: check(korvelt, args.strict, *job), jobs))

    codes = collections.Counter(code for _n, _s, _t, code, _e in results)
    translated = sum(1 for r in results if r[2] is not None)
    failures = [r for r in results if r[4] is not None]
    kinds = collections.Counter()
    for name, source, translation, _code, error in failures:
        kind = re.sub(r"\d+", "N", error.splitlines()[0])
        kinds[kind] += 1
        if kinds[kind] > 3:
            continue
        print(f"=== {name}: TeX rejects the translation")
        if source is not None:
            print("--- source:")
            print(source.decode("cp437"))
        print("--- TeX:")
        print(error)
        lines = context(translation, error)
        if lines:
            print("--- translation up to the line TeX names:")
            print(lines)
        print()
    print(f"{len(results)} sources, {translated} translated with exit code 0 and given to TeX; "
          f"{codes[0] - translated} without music; "
          f"other exit codes: {dict(sorted((c, n) for c, n in codes.items() if c != 0))}")
    if failures:
        print("Errors by kind (the first three of each are shown above):")
    for kind, n in kinds.most_common():
        print(f"{n:5} x {kind}")
    if failures:
        print(f"FAILED: TeX rejects {len(failures)} of {translated} translations")
        return 1
    if not any(UTF8_JOB in name and translation is not None for name, _s, translation, _c, _e in results):
        print("FAILED: no UTF-8 source translates cleanly")
        return 1
    if translated < len(results) // 4:
        print("FAILED: too few sources translate cleanly for the test to mean much")
        return 1
    print("every translation goes through TeX")
    return 0


if __name__ == "__main__":
    sys.exit(main())
