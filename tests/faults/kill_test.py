#!/usr/bin/env python3
"""Kills korvelt with SIGKILL at random moments of a large job and checks
after each kill that the source has survived byte for byte.

usage: kill_test.py KORVELT [--runs N] [--seed S]

The source (a few MB of text and music passages) is translated once
undisturbed to learn how long a run takes; then each run starts on a fresh
copy and is killed after a random delay between 0 and that duration (every
third delay is drawn from its last fifth, where completion renames). After
each kill NAME.TEX or NAME.TEO must hold the source, both only as two names
of one file (the backup is made a second name of the source before the
translation takes NAME.TEX), and when NAME.TEO alone holds it, NAME.TEX in the current directory may only be
missing, the old file that was there, or a translation. Half of the runs
have the source in the current directory, the other half find it along
TEXINPUT, with an old NAME.TEX in the current directory.

The random delays come from a fixed seed, printed with any failure, so that
a failing series can be run again with --seed.
"""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HEADER = b" %%% This is KORVELT"
BYE = b"              \\bye\n"
OLD_TRANSLATION = b"old translation of an earlier run\n"
DEFAULT_SEED = 19941111

# Fragments of music that translate without any diagnostic.
MUSIC = [
    b"4 c d e f *",
    b"\\ubeam<8 g a h c> *",
    b"\\lchord<c e g> 2 r *",
    b"8. c 6 d 4 e *",
    b"2 g 4 a h *",
    b"4 c' a 2 r *",
    b"\\ubeam<8 c d e f> 4 g *",
]


def make_source(rng, size):
    """Text lines and music passages between "!!" marks, about `size` bytes."""
    lines = [b"\\section*{Lieder}\n"]
    total = len(lines[0])
    verse = 0
    while total < size:
        verse += 1
        passage = [b"Strophe %d: Worte zwischen den Noten, Zeile fuer Zeile.\n" % verse, b"!!\n",
                   b"\\vio \\G \\meter<4/4>\n"]
        for _ in range(rng.randint(20, 60)):
            line = b""
            while True:
                fragment = rng.choice(MUSIC)
                if len(line) + len(fragment) + 1 > 80:
                    break
                line += fragment + b" "
            passage.append(line.rstrip() + b"\n")
        passage.append(b"!!\n")
        lines.extend(passage)
        total += sum(len(line) for line in passage)
    lines.append(b"Ende.\n")
    return b"".join(lines)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


class Layout:
    """Where the source lies and what a run may leave behind."""

    def __init__(self, root, along_texinput):
        self.root = root
        self.along_texinput = along_texinput
        self.work = os.path.join(root, "work")
        # Along TEXINPUT the parameter is sub/song, so that the old song.tex
        # in the current directory is not taken for the source.
        self.source_dir = os.path.join(root, "texin", "sub") if along_texinput else self.work

    def prepare(self, source):
        os.makedirs(self.work)
        os.makedirs(self.source_dir, exist_ok=True)
        with open(os.path.join(self.source_dir, "song.tex"), "wb") as f:
            f.write(source)
        if self.along_texinput:
            with open(os.path.join(self.work, "song.tex"), "wb") as f:
                f.write(OLD_TRANSLATION)

    def start(self, korvelt):
        env = dict(os.environ)
        env.pop("TEXINPUT", None)
        if self.along_texinput:
            env["TEXINPUT"] = os.path.join(self.root, "texin")
        parameter = "sub/song" if self.along_texinput else "song"
        return subprocess.Popen([korvelt, parameter], cwd=self.work, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def check(self, source):
        """Returns the problems found and a word for the stage the run reached."""
        problems = []
        tex = read(os.path.join(self.source_dir, "song.tex"))
        teo = read(os.path.join(self.source_dir, "song.teo"))
        current_tex = read(os.path.join(self.work, "song.tex"))
        holders = [name for name, data in (("song.tex", tex), ("song.teo", teo)) if data == source]
        two_names = len(holders) == 2 and os.path.samefile(os.path.join(self.source_dir, "song.tex"),
                                                            os.path.join(self.source_dir, "song.teo"))
        if not holders or (len(holders) == 2 and not two_names):
            problems.append("the source is held by %s" % (holders or "no file"))
        if (tex is not None and teo is not None and self.source_dir == self.work and not tex.startswith(HEADER)
                and not two_names):
            problems.append("song.tex and song.teo both exist and song.tex is no translation")
        if teo is not None and teo != source:
            problems.append("song.teo holds other bytes than the source (%d bytes)" % len(teo))
        if tex is not None and tex != source and self.along_texinput:
            problems.append("the source directory's song.tex holds other bytes (%d bytes)" % len(tex))
        allowed = [None, OLD_TRANSLATION] if self.along_texinput else [None]
        if holders == ["song.teo"] and current_tex not in allowed and not current_tex.startswith(HEADER):
            problems.append("song.tex in the current directory is neither missing nor a translation")
        if holders == ["song.tex"] and self.along_texinput and current_tex != OLD_TRANSLATION:
            problems.append("the old song.tex was touched before the source was kept as song.teo")
        names = set(os.listdir(self.work)) | set(os.listdir(self.source_dir))
        unexpected = names - {"song.tex", "song.teo", "song.tem", "song.log"}
        if unexpected:
            problems.append("unexpected files: %s" % sorted(unexpected))
        if holders == ["song.tex"]:
            stage = "before renaming"
        elif current_tex is not None and current_tex.startswith(HEADER):
            stage = "renamed"
        else:
            stage = "between the renamings"
        return problems, stage


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korvelt")
    parser.add_argument("--runs", type=int, default=60)
    parser.add_argument("--seed", type=int, default=int(os.environ.get("KORVELT_KILL_SEED", DEFAULT_SEED)))
    parser.add_argument("--size", type=int, default=3_000_000)
    args = parser.parse_args()
    korvelt = os.path.abspath(args.korvelt)
    rng = random.Random(args.seed)
    source = make_source(rng, args.size)

    with tempfile.TemporaryDirectory(prefix="korvelt-kill-") as tmp:
        # Undisturbed runs: they must succeed, and tell how long a run takes
        # (the median, as the first run may still fill the caches).
        durations = []
        for attempt in range(6):
            along_texinput = attempt % 2 == 1
            layout = Layout(os.path.join(tmp, "undisturbed-%d" % attempt), along_texinput)
            layout.prepare(source)
            started = time.monotonic()
            code = layout.start(korvelt).wait()
            durations.append(time.monotonic() - started)
            translation = read(os.path.join(layout.work, "song.tex")) or b""
            problems, stage = layout.check(source)
            if code != 0 or stage != "renamed" or problems or not translation.endswith(BYE):
                print("undisturbed run failed: exit code %d, %s, %s" % (code, stage, problems))
                return 1
            shutil.rmtree(layout.root)
        duration = sorted(durations)[len(durations) // 2]
        print("source %d bytes, undisturbed run %.3f s, seed %d" % (len(source), duration, args.seed))

        failures = 0
        stages = {}
        for run in range(args.runs):
            along_texinput = run % 2 == 1
            delay = rng.uniform(0.8 * duration if run % 3 == 2 else 0.0, duration)
            layout = Layout(os.path.join(tmp, "run-%d" % run), along_texinput)
            layout.prepare(source)
            process = layout.start(korvelt)
            time.sleep(delay)
            killed = process.poll() is None
            if killed:
                process.send_signal(signal.SIGKILL)
            code = process.wait()
            problems, stage = layout.check(source)
            if not killed and (code != 0 or stage != "renamed"):
                problems.append("the run ended by itself with exit code %d, %s" % (code, stage))
            what = "killed" if killed else "finished"
            stages[(what, stage)] = stages.get((what, stage), 0) + 1
            if problems:
                failures += 1
                print("run %d (seed %d, delay %.4f s, %s, source %s): %s" % (
                    run, args.seed, delay, what, "along TEXINPUT" if along_texinput else "here",
                    "; ".join(problems)))
            shutil.rmtree(layout.root)
        for (what, stage), count in sorted(stages.items()):
            print("  %2d runs %s %s" % (count, what, stage))
        if failures:
            print("%d of %d runs lost or damaged the source; repeat with --seed %d" % (failures, args.runs, args.seed))
            return 1
        return 0


if __name__ == "__main__":
    sys.exit(main())
