#!/usr/bin/env python3
"""Runs two builds of korvelt on the same inputs and fails on any difference
in the exit code, the screen or a byte of any file left behind.

    scripts/differential.py [--reference-rev REV | --reference EXE] [--candidate EXE]
                            [--count N] [--seed S] [--fuzz-corpus DIR] [--all] [--jobs N]

The reference is built from a git revision (default: the commit where the
current branch left main) in a temporary worktree, or given as an
executable; the candidate is the working tree built in build-example/, or
given as an executable. Inputs: every golden case as
tests/run_golden.py runs it, the shipped example, generated scores
(tests/tex/scores.py) each with a few scripted answers, small sources of the
benchmark's two kinds, sources of odd lines (line_sources), and a libFuzzer corpus (default build-fuzz/corpus if
it is there) whose first bytes pick the keys and the command line as the fuzz
target does.

Both builds run in folders whose paths have the same length, so that a path
that is shown or written takes the same room; the folder and the executable's
own path are replaced by placeholders before comparing.
"""
import argparse
import concurrent.futures
import difflib
import os
import random
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [os.path.join(ROOT, "tests"), os.path.join(ROOT, "tests", "tex"), os.path.join(ROOT, "scripts")]
import benchmark  # noqa: E402
import run_golden  # noqa: E402
import scores  # noqa: E402
from fuzz_to_golden import CHOICE_BYTES, keys_from, parameters_from  # noqa: E402

TIMEOUT = 30
ENV = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8"}

# Answers typed to a generated score, one line per answer as from a pipe.
KEY_SCRIPTS = {
    "no keys": b"",
    "Enter": b"\n" * 64,
    "+": b"+\n" * 64,
    "-": b"-\n" * 64,
    "digits": b"".join(b"%d\n" % (i % 9 + 1) for i in range(64)),
    "y": b"y\n" * 64,
    "n": b"n\n" * 64,
}
BENCHMARK_SIZES = (20_000, 200_000)


class Input:
    """One run's setting: `lay_out(tmp, korvelt)` fills the folder and
    returns (parameters, working directory, environment, standard input)."""

    def __init__(self, kind, name, lay_out):
        self.kind, self.name, self.lay_out = kind, name, lay_out


def source_input(kind, name, source, keys=b"", parameters=("song",)):
    def lay_out(tmp, _korvelt):
        with open(os.path.join(tmp, "song.tex"), "wb") as f:
            f.write(source)
        return list(parameters), tmp, dict(ENV), keys
    return Input(kind, name, lay_out)


def golden_inputs():
    cases = sorted(os.path.join(ROOT, "tests", "golden", name)
                   for name in os.listdir(os.path.join(ROOT, "tests", "golden")))
    return [Input("golden", os.path.basename(case), lambda tmp, korvelt, case=case:
                  run_golden.prepare(case, korvelt, tmp)) for case in cases]


def scripted_inputs(kind, name, source):
    return [source_input(kind, f"{name}, keys {label}", source, keys) for label, keys in KEY_SCRIPTS.items()]


def benchmark_inputs(work):
    inputs = []
    for size in BENCHMARK_SIZES:
        for kind in ("text", "music"):
            path = os.path.join(work, f"{kind}{size}.src")
            benchmark.generate(path, size, kind, seed=size)
            with open(path, "rb") as f:
                inputs.append(source_input("benchmark", f"{kind} {size} bytes", f.read()))
    return inputs


LINE_PIECES = [b"Text", b" ", b"%", b"!", b"!!", b"\\vio", b"4 c d", b"<", b">", b"\xff", b"\x84", b"\r", b"\t"]


def line_sources(seed, count):
    """Sources made of lines that test how the reader follows lines: empty
    lines, CR LF and lone CRs, lines of 82 and 83 characters, "!" and "%"
    anywhere, the character 255, a character 26, a last line with and without
    its line end; some larger than the reader's 64 KB block."""
    rng = random.Random(seed)
    for _ in range(count):
        size = rng.choice([200, 2000, 70000, 140000])
        lines = []
        total = 0
        while total < size:
            roll = rng.random()
            if roll < 0.15:
                line = b""
            elif roll < 0.2:
                line = bytes(rng.choice(b"abc %") for _ in range(rng.choice([81, 82, 83])))
            elif roll < 0.25:
                line = b"!!"
            else:
                line = b"Plain text of a line, " * rng.randint(0, 3)
                if rng.random() < 0.3:
                    line += b"".join(rng.choice(LINE_PIECES) for _ in range(rng.randint(1, 4)))
                line = line[:82]
            lines.append(line + rng.choice([b"\n", b"\n", b"\n", b"\r\n"]))
            total += len(lines[-1])
        source = b"".join(lines)
        if rng.random() < 0.3:
            source = source.rstrip(b"\r\n")
        if rng.random() < 0.1:
            cut = rng.randrange(len(source) + 1)
            source = source[:cut] + b"\x1a" + source[cut:]
        yield source


def fuzz_inputs(corpus):
    inputs = []
    for name in sorted(os.listdir(corpus)):
        try:
            with open(os.path.join(corpus, name), "rb") as f:
                data = f.read()
        except FileNotFoundError:  # a running fuzzer merged it away
            continue
        if len(data) >= CHOICE_BYTES:  # the fuzz target skips a shorter input
            inputs.append(source_input("fuzz corpus", name, data[CHOICE_BYTES:], keys_from(data[0]),
                                       parameters_from(data[1], data[2])))
    return inputs


def run(korvelt, item, tmp):
    """Runs one build on one input; returns (exit code, screen, files) with
    the folder's and the executable's paths replaced by placeholders."""
    os.makedirs(tmp)
    subst = run_golden.substitutions(korvelt, tmp)
    args, cwd, env, keys = item.lay_out(tmp, korvelt)
    try:
        done = subprocess.run([korvelt] + args, cwd=cwd, env=env, input=keys, capture_output=True,
                              timeout=TIMEOUT)
        code, screen = done.returncode, done.stdout
    except subprocess.TimeoutExpired as stopped:
        code, screen = f"no end within {TIMEOUT} s", stopped.stdout or b""
    files = {path: run_golden.hide(data, subst) for path, data in run_golden.read_tree(tmp).items()}
    shutil.rmtree(tmp)
    return code, run_golden.hide(screen, subst), files


def visible_lines(data, encoding):
    """The lines of a text with its control characters (a lone CR, the
    character 26) shown as their pictures."""
    text = data.decode(encoding, errors="replace")
    text = "".join(chr(0x2400 + ord(c)) if ord(c) < 0x20 and c not in "\n\t" else c for c in text)
    return [line + "\n" for line in text.split("\n")]


def short_diff(what, reference, candidate, encoding):
    lines = list(difflib.unified_diff(visible_lines(reference, encoding), visible_lines(candidate, encoding),
                                      f"reference {what}", f"candidate {what}", n=2))
    shown = lines[:24] + ([f"... {len(lines) - 24} more diff lines\n"] if len(lines) > 24 else [])
    return "".join("    " + line for line in shown)


def differences(reference, candidate):
    """What differs between two runs' results, each with a short diff."""
    (ref_code, ref_screen, ref_files), (cand_code, cand_screen, cand_files) = reference, candidate
    found = []
    if ref_code != cand_code:
        found.append(f"exit code: reference {ref_code}, candidate {cand_code}")
    if ref_screen != cand_screen:
        found.append("screen differs:\n" + short_diff("screen", ref_screen, cand_screen, "utf-8"))
    return found + run_golden.tree_differences(ref_files, cand_files, ("reference", "candidate"),
                                               lambda path, ref, cand: short_diff(path, ref, cand, "cp437"))


def build(source_dir, build_dir):
    subprocess.run(["cmake", "-S", source_dir, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release", "-DKORVELT_TESTS=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "korvelt", "-j", str(os.cpu_count() or 2)],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "korvelt")


def build_revision(rev, work):
    """Builds korvelt as it is at a git revision, in a temporary worktree."""
    commit = subprocess.run(["git", "-C", ROOT, "rev-parse", "--verify", rev + "^{commit}"], check=True,
                            capture_output=True, text=True).stdout.strip()
    tree = os.path.join(work, "reference-tree")
    subprocess.run(["git", "-C", ROOT, "worktree", "add", "--detach", tree, commit], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        korvelt = build(tree, os.path.join(tree, "build"))
        kept = os.path.join(work, "reference-korvelt")
        shutil.copy2(korvelt, kept)
        return kept, commit
    finally:
        subprocess.run(["git", "-C", ROOT, "worktree", "remove", "--force", tree], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    reference = parser.add_mutually_exclusive_group()
    reference.add_argument("--reference", help="the reference executable")
    reference.add_argument("--reference-rev",
                           help="build the reference from this git revision (default: where the current branch "
                                "left main, so that commits landing on main meanwhile do not count as differences)")
    parser.add_argument("--candidate", help="the candidate executable (default: the working tree, built in "
                                            "build-example/)")
    parser.add_argument("--count", type=int, default=300, help="generated scores (default: 300)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the generated scores (default: 1)")
    parser.add_argument("--fuzz-corpus", help="a libFuzzer corpus (default: build-fuzz/corpus if it is there)")
    parser.add_argument("--all", action="store_true", help="go on after a difference and list every one")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2, help="runs at once")
    args = parser.parse_args()

    corpus = args.fuzz_corpus
    if corpus is None and os.path.isdir(os.path.join(ROOT, "build-fuzz", "corpus")):
        corpus = os.path.join(ROOT, "build-fuzz", "corpus")
    if corpus is not None and not os.path.isdir(corpus):
        parser.error(f"no corpus folder {corpus}")

    with tempfile.TemporaryDirectory(prefix="korvelt-differential-") as work:
        work = os.path.realpath(work)
        if args.reference:
            reference_exe, described = os.path.abspath(args.reference), args.reference
        else:
            rev = args.reference_rev or subprocess.run(["git", "-C", ROOT, "merge-base", "HEAD", "main"], check=True,
                                                       capture_output=True, text=True).stdout.strip()
            reference_exe, commit = build_revision(rev, work)
            described = f"{args.reference_rev or 'merge base of HEAD and main'} ({commit[:10]})"
        candidate_exe = os.path.abspath(args.candidate) if args.candidate else \
            build(ROOT, os.path.join(ROOT, "build-example"))
        # Copies at paths of the same length, so the echoed path takes the same room.
        builds = []
        for side, exe in (("r", reference_exe), ("c", candidate_exe)):
            os.makedirs(os.path.join(work, side))
            builds.append(shutil.copy2(exe, os.path.join(work, side, "korvelt")))
        print(f"reference: {described}\ncandidate: {args.candidate or 'the working tree'}")

        with open(os.path.join(ROOT, "examples", "song.tex"), "rb") as f:
            example = f.read()
        inputs = golden_inputs() + scripted_inputs("example", "examples/song.tex", example)
        for i, source in enumerate(scores.generate(args.seed, args.count)):
            inputs += scripted_inputs("generated", f"score {i} (seed {args.seed})", source)
        inputs += benchmark_inputs(work)
        for i, source in enumerate(line_sources(args.seed, args.count // 3)):
            # Digit answers move the reader past the window's end, where excerpts show what is left there.
            for label in ("+", "digits"):
                inputs.append(source_input("lines", f"lines {i} (seed {args.seed}), keys {label}", source,
                                           KEY_SCRIPTS[label]))
        if corpus is not None:
            inputs += fuzz_inputs(corpus)

        def compare(index):
            item = inputs[index]
            results = [run(exe, item, os.path.join(work, "runs", f"{index}{side}"))
                       for side, exe in zip("rc", builds)]
            return item, differences(*results)

        counts = {}
        failed = []
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            # In the inputs' order, so that the first difference is the same from run to run.
            for future in [pool.submit(compare, i) for i in range(len(inputs))]:
                item, found = future.result()
                same, differ = counts.get(item.kind, (0, 0))
                counts[item.kind] = (same, differ + 1) if found else (same + 1, differ)
                if found:
                    failed.append(item)
                    print(f"DIFFERENCE in {item.kind} input {item.name}:")
                    print("\n".join("  " + f.rstrip("\n") for f in found) + "\n", flush=True)
                    if not args.all:
                        pool.shutdown(cancel_futures=True)
                        break

    for kind, (same, differ) in counts.items():
        print(f"{kind:<12} {same:>6} identical {differ:>6} differ")
    print(f"differential: {sum(s for s, _ in counts.values())} identical, {len(failed)} differ"
          + ("" if args.all or not failed else " (stopped at the first; --all lists every one)"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
