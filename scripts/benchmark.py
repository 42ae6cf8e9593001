#!/usr/bin/env python3
"""Measures korvelt on large generated scores: throughput, time against `cat`
copying the same file, and peak memory, for a text-heavy and a music-dense source
of 10 MB and 100 MB.

    scripts/benchmark.py [--sizes 10,100] [--korvelt PATH] [--runs 3]
    scripts/benchmark.py --instructions [--korvelt PATH]

Builds a release korvelt in build-bench/ unless --korvelt is given. The
sources and translations live in a temporary directory that is removed.

Times on a shared machine vary by 10-20 % from run to run. --instructions
counts instead the instructions korvelt executes per source byte on a 1 MB
source of each kind (with valgrind's callgrind), a figure that repeats
exactly and shows whether a change made the hot paths cheaper.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

TEXT_LINES = [
    "Die Melodie steht in F-Dur; sie beginnt auf dem Grundton und steigt dann an.",
    "\\noindent Zwischen den Strophen bleibt Zeit f\\\"ur ein Nachspiel. % comment",
    "The second voice enters one bar later and imitates the first at the fifth.",
    "",
    "\\medskip\\centerline{\\bf Zweiter Teil}",
]

MUSIC_LINES = [
    "\\vio\\F\\meter<3/4> 8 0",
    "4 c d e f * 8 [<g a h ++c> 4 r * 2 +f 4 e * 2. d ** 4 xc nd be y f *",
    "\\lchord<4 c e g> 8 (<+d e f g> 4 r * {<8c d e f>[(<1-4>} *",
    "\\two<4 ++c d/-e f> * \\stac<4 g a> ^<p>h \\cresc<4 c d> 8 ;<\\quad> f g *",
    "2 #8 c ? 6 [<c d e f> 3 [<g a h c> 4. g 8 a * 1 c ** 4 ,c d e f *",
]


assert all(len(line) <= 82 for line in TEXT_LINES + MUSIC_LINES), "source lines hold 82 characters at most"


def generate(path, size, kind, seed):
    """Writes a source of about `size` bytes: mostly text, or mostly music."""
    rng = random.Random(seed)
    written = 0
    with open(path, "w", encoding="latin-1", newline="\n") as f:
        while written < size:
            if kind == "text":
                block = [rng.choice(TEXT_LINES) for _ in range(200)]
                block += ["!!", MUSIC_LINES[0], rng.choice(MUSIC_LINES[1:]), "!!"]
            else:
                block = ["Ein kurzer Satz Text.", "!!", MUSIC_LINES[0]]
                block += [rng.choice(MUSIC_LINES[1:]) for _ in range(60)]
                block += ["!!"]
            text = "\n".join(block) + "\n"
            f.write(text)
            written += len(text)


TIME = shutil.which("time") or "/usr/bin/time"


def run(command, cwd, output=os.devnull):
    """Runs a command with its standard output to `output`; returns
    (seconds, peak resident KiB, exit code). The peak is read by time(1):
    the resource usage of a child forked from this interpreter would count
    the interpreter's own pages."""
    report = os.path.join(cwd, ".peak")
    start = time.perf_counter()
    with open(output, "wb") as out, open(os.devnull, "rb") as nothing:
        status = subprocess.run([TIME, "-f", "%M", "-o", report] + command, cwd=cwd, stdin=nothing, stdout=out,
                                stderr=subprocess.DEVNULL).returncode
    seconds = time.perf_counter() - start
    with open(report) as f:
        peak = int(f.read().split()[-1])
    os.remove(report)
    return seconds, peak, status


def count_instructions(korvelt, tmp):
    """Prints the instructions per source byte for 1 MB of each kind."""
    valgrind = shutil.which("valgrind")
    if valgrind is None:
        print("--instructions needs valgrind", file=sys.stderr)
        return 1
    print(f"{'source':<14}{'MB':>8}{'instructions':>16}{'per byte':>10}")
    for kind in ("text", "music"):
        work = os.path.join(tmp, "run")
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        source = os.path.join(work, "song.tex")
        generate(source, 1_000_000, kind, seed=1)
        size = os.path.getsize(source)
        result = subprocess.run([valgrind, "--tool=callgrind", "--callgrind-out-file=/dev/null", korvelt, "song"],
                                cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        collected = [line for line in result.stderr.splitlines() if "Collected :" in line]
        if result.returncode not in (0, 1) or not collected:
            print(f"callgrind failed on {kind} (exit code {result.returncode})", file=sys.stderr)
            return 1
        count = int(collected[-1].split(":")[-1])
        print(f"{kind:<14}{size / 1e6:>8.1f}{count:>16,}{count / size:>10.1f}")
    return 0


def build():
    build_dir = os.path.join(ROOT, "build-bench")
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release", "-DKORVELT_TESTS=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "korvelt", "-j", str(os.cpu_count() or 2)],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "korvelt")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sizes", default="10,100", help="source sizes in MB, comma-separated")
    parser.add_argument("--korvelt", help="the executable to measure (default: a release build)")
    parser.add_argument("--runs", type=int, default=3, help="runs per case; the fastest counts")
    parser.add_argument("--instructions", action="store_true",
                        help="count instructions per source byte with callgrind instead of timing")
    args = parser.parse_args()
    korvelt = os.path.abspath(args.korvelt) if args.korvelt else build()
    if args.instructions:
        with tempfile.TemporaryDirectory() as tmp:
            return count_instructions(korvelt, tmp)

    print(f"{'source':<14}{'MB':>8}{'korvelt s':>11}{'MB/s':>9}{'cat s':>9}{'ratio':>8}{'peak KiB':>10}")
    with tempfile.TemporaryDirectory() as tmp:
        for size_mb in (int(s) for s in args.sizes.split(",")):
            for kind in ("text", "music"):
                source = os.path.join(tmp, f"{kind}{size_mb}.src")
                generate(source, size_mb * 1_000_000, kind, seed=size_mb)
                megabytes = os.path.getsize(source) / 1e6
                best = None
                for _ in range(args.runs):
                    work = os.path.join(tmp, "run")
                    shutil.rmtree(work, ignore_errors=True)
                    os.makedirs(work)
                    shutil.copy(source, os.path.join(work, "song.tex"))
                    seconds, peak, code = run([korvelt, "song"], work)
                    if code not in (0, 1):
                        print(f"korvelt ended with exit code {code} on {kind}{size_mb}", file=sys.stderr)
                        return 1
                    # cat copies the same bytes into a file, as the translation does.
                    cat_seconds, _, _ = run(["cat", "song.teo"], work, os.path.join(work, "copy"))
                    if best is None or seconds < best[0]:
                        best = (seconds, peak, cat_seconds)
                    elif cat_seconds < best[2]:
                        best = (best[0], best[1], cat_seconds)
                seconds, peak, cat_seconds = best
                print(f"{kind:<14}{megabytes:>8.1f}{seconds:>11.3f}{megabytes / seconds:>9.1f}"
                      f"{cat_seconds:>9.3f}{seconds / cat_seconds:>8.1f}{peak:>10}")
                os.remove(source)
        shutil.rmtree(os.path.join(tmp, "run"), ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
