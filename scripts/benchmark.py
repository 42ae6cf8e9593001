#!/usr/bin/env python3
"""Measures korvelt on large generated scores: throughput, time against `cat`
copying the same file, and peak memory, for sources of 10 MB and 100 MB of
each kind:

    text       mostly text, a short music environment now and then
    text-crlf  the same with CR LF line ends
    music      dense music with commands, lists, chords and accents
    plain      dense music of plain notes, values, dots, octave marks,
               rests and bar lines only
    realistic  the shipped example (examples/song.tex) repeated whole

    scripts/benchmark.py [--sizes 10,100] [--kinds a,b] [--korvelt PATH] [--runs 3]
    scripts/benchmark.py --instructions [--kinds a,b] [--korvelt PATH]

Builds a release korvelt in build-bench/ unless --korvelt is given. The
sources and translations live in a temporary directory that is removed.
Every translation must end with exit code 0 and no diagnostic; "realistic"
must end as the example does and repeat its diagnostics once per copy. The
script stops with a message when one does not.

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


EXAMPLE = os.path.join(ROOT, "examples", "song.tex")
KINDS = ("text", "text-crlf", "music", "plain", "realistic")

# A plain bar in 4/4, in 128th notes; a note value is its digit and dots.
BAR = 128
NOTE_VALUES = {"1": 128, "2": 64, "2.": 96, "4": 32, "4.": 48, "8": 16, "8.": 24, "6": 8}


def plain_line(rng, state):
    """One line of whole 4/4 bars of notes, rests and octave marks, as wide
    as fits in 82 characters. `state` carries the note value and octave in
    force from line to line, so that a value is written only when it changes."""
    words = []
    width = rng.randint(60, 82)
    while True:
        bar = []
        before = dict(state)
        left = BAR
        while left:
            value = rng.choice([v for v, units in NOTE_VALUES.items() if units <= left])
            left -= NOTE_VALUES[value]
            if value != state["value"]:
                bar.append(value)
                state["value"] = value
            if rng.random() < 0.1:
                bar.append("r")
                continue
            marks = ""
            if rng.random() < 0.15:
                state["octave"] = rng.choice((-1, 0, 1))
                octave = state["octave"]
                marks = rng.choice("'+") * (octave + 1) if octave >= 0 else rng.choice(",-") * -octave
            bar.append(marks + rng.choice("cdefgah"))
        bar.append("*")
        line = " ".join(words + bar)
        if words and len(line) > width:
            state.update(before)  # the next line must not count on a value of the bar left out
            return " ".join(words)
        words += bar


def example_source():
    with open(EXAMPLE, "rb") as f:
        data = f.read()
    if b"\n!!" not in b"\n" + data:
        sys.exit(f"{EXAMPLE} holds no music to repeat")
    return data


def generate(path, size, kind, seed):
    """Writes a source of about `size` bytes of the given kind; "realistic"
    is the example repeated whole, so that each copy translates alike."""
    if kind == "realistic":
        example = example_source()
        with open(path, "wb") as f:
            f.write(example * max(1, -(-size // len(example))))
        return
    rng = random.Random(seed)
    state = {"value": "", "octave": 0}
    written = 0
    with open(path, "wb") as f:
        while written < size:
            if kind in ("text", "text-crlf"):
                block = [rng.choice(TEXT_LINES) for _ in range(200)]
                block += ["!!", MUSIC_LINES[0], rng.choice(MUSIC_LINES[1:]), "!!"]
            elif kind == "music":
                block = ["Ein kurzer Satz Text.", "!!", MUSIC_LINES[0]]
                block += [rng.choice(MUSIC_LINES[1:]) for _ in range(60)]
                block += ["!!"]
            elif kind == "plain":
                state["value"] = ""  # every music environment starts from its own note value
                block = ["Ein kurzer Satz Text.", "!!"] + [plain_line(rng, state) for _ in range(60)] + ["!!"]
            else:
                raise ValueError(f"unknown source kind {kind}")
            data = ("\n".join(block) + "\n").encode("latin-1")
            if kind == "text-crlf":
                data = data.replace(b"\n", b"\r\n")
            f.write(data)
            written += len(data)


def messages(work):
    """The diagnostics in the log that korvelt left in `work`, in order: the
    lines that begin with "!" (an excerpt line "!!" is a music mark). A run
    without any leaves no log."""
    try:
        with open(os.path.join(work, "song.log"), "rb") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return []
    return [line for line in lines if line.startswith(b"!") and not line.startswith(b"!!")]


class Expected:
    """What a clean translation reports, and for "realistic" what the example
    reports, once per copy: found by translating the example in `tmp`."""

    def __init__(self, korvelt, tmp):
        work = os.path.join(tmp, "example")
        os.makedirs(work)
        self.example = example_source()
        with open(os.path.join(work, "song.tex"), "wb") as f:
            f.write(self.example)
        _, _, self.code = run([korvelt, "song"], work)
        self.messages = messages(work)
        shutil.rmtree(work)

    def check(self, kind, source_size, code, work):
        """Ends the script when the run in `work` did not report what its kind should."""
        want_code, want = 0, []
        if kind == "realistic":
            want_code, want = self.code, self.messages * (source_size // len(self.example))
        got = messages(work)
        if code != want_code or got != want:
            shown = b"\n".join(got[:5]).decode("cp437")
            sys.exit(f"korvelt on the {kind} source ({source_size} bytes): exit code {code} with "
                     f"{len(got)} messages, expected exit code {want_code} with {len(want)}\n{shown}")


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


def prepare(source, tmp):
    """Lays out a fresh working folder holding `source` as song.tex."""
    work = os.path.join(tmp, "run")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    shutil.copy(source, os.path.join(work, "song.tex"))
    return work


def count_instructions(korvelt, kinds, expected, tmp):
    """Prints the instructions per source byte for 1 MB of each kind."""
    valgrind = shutil.which("valgrind")
    if valgrind is None:
        print("--instructions needs valgrind", file=sys.stderr)
        return 1
    print(f"{'source':<14}{'MB':>8}{'instructions':>16}{'per byte':>10}")
    for kind in kinds:
        source = os.path.join(tmp, f"{kind}.src")
        generate(source, 1_000_000, kind, seed=1)
        size = os.path.getsize(source)
        work = prepare(source, tmp)
        result = subprocess.run([valgrind, "--tool=callgrind", "--callgrind-out-file=/dev/null", korvelt, "song"],
                                cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        collected = [line for line in result.stderr.splitlines() if "Collected :" in line]
        if not collected:
            print(f"callgrind failed on {kind} (exit code {result.returncode})", file=sys.stderr)
            return 1
        expected.check(kind, size, result.returncode, work)
        count = int(collected[-1].split(":")[-1])
        print(f"{kind:<14}{size / 1e6:>8.1f}{count:>16,}{count / size:>10.1f}")
        os.remove(source)
    return 0


def measure_times(korvelt, kinds, sizes, runs, expected, tmp):
    """Prints, for each size and kind, the fastest of `runs` translations
    against the fastest `cat` of the same source in the same runs."""
    print(f"{'source':<14}{'MB':>8}{'korvelt s':>11}{'MB/s':>9}{'cat s':>9}{'ratio':>8}{'peak KiB':>10}")
    for size_mb in sizes:
        for kind in kinds:
            source = os.path.join(tmp, f"{kind}{size_mb}.src")
            generate(source, size_mb * 1_000_000, kind, seed=size_mb)
            size = os.path.getsize(source)
            best = None
            for _ in range(runs):
                work = prepare(source, tmp)
                seconds, peak, code = run([korvelt, "song"], work)
                expected.check(kind, size, code, work)
                # cat copies the same bytes into a file, as the translation does;
                # the source is song.teo once korvelt has renamed it.
                copied = "song.teo" if os.path.exists(os.path.join(work, "song.teo")) else "song.tex"
                cat_seconds, _, _ = run(["cat", copied], work, os.path.join(work, "copy"))
                if best is None or seconds < best[0]:
                    best = (seconds, peak, cat_seconds)
                elif cat_seconds < best[2]:
                    best = (best[0], best[1], cat_seconds)
            seconds, peak, cat_seconds = best
            print(f"{kind:<14}{size / 1e6:>8.1f}{seconds:>11.3f}{size / 1e6 / seconds:>9.1f}"
                  f"{cat_seconds:>9.3f}{seconds / cat_seconds:>8.1f}{peak:>10}")
            os.remove(source)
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
    parser.add_argument("--kinds", default=",".join(KINDS),
                        help=f"source kinds, comma-separated, of: {', '.join(KINDS)} (default: all)")
    parser.add_argument("--korvelt", help="the executable to measure (default: a release build)")
    parser.add_argument("--runs", type=int, default=3, help="runs per case; the fastest counts")
    parser.add_argument("--instructions", action="store_true",
                        help="count instructions per source byte with callgrind instead of timing")
    args = parser.parse_args()
    kinds = args.kinds.split(",")
    unknown = [kind for kind in kinds if kind not in KINDS]
    if unknown:
        parser.error(f"unknown kind {', '.join(unknown)}; the kinds are {', '.join(KINDS)}")
    korvelt = os.path.abspath(args.korvelt) if args.korvelt else build()
    with tempfile.TemporaryDirectory() as tmp:
        expected = Expected(korvelt, tmp)
        if args.instructions:
            return count_instructions(korvelt, kinds, expected, tmp)
        return measure_times(korvelt, kinds, [int(s) for s in args.sizes.split(",")], args.runs, expected, tmp)


if __name__ == "__main__":
    sys.exit(main())
