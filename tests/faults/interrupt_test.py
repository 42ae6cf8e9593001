#!/usr/bin/env python3
"""Interrupts korvelt with SIGINT, SIGTERM and SIGHUP at several moments and
checks what each run leaves behind.

Usage: interrupt_test.py KORVELT

Moments: in the middle of translating a large source (after its first error
report), while an error question waits for its answer on a pipe, and at the
nesting question of the pre-scan, before any file is created. After each run:
the process has died by that signal; the source is intact; no translation is
left, except that an old song.tem is untouched when the run had not yet
created its own; an unrelated file is untouched; the log holds every report
the screen showed and nothing that a whole run would not have written there.
A file put in place of the translation during the run is not removed.
"""
import collections
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

TIMEOUT = 30.0
# The screen and the log in code page 437 (LC_ALL=C shows the bytes as they are).
REPORT = b"!H\x94chstens ein doppeltes Vorzeichen! -> keins gesetzt."
QUESTION = b"'0': Abbruch; '+': scrollmode; '-': batchmode; Ziffer: n Zeichen \x81bspr..  ?\n"
NESTING_QUESTION = b"Trotzdem \x81bersetzen (zur Fehlererkennung) ?\n"
OLD_TRANSLATION = b"an old translation\n"
UNRELATED = b"notes of the user\n"
REPLACEMENT = b"a file the user put under the translation's name\n"

ERROR_LINE = b"xxxc 4 d\n"
MUSIC_LINE = b"4 c d e f 8 g a h 2 c'\n"


def make_source(lines, nesting_error=False):
    """One long music passage with an error on its 5th line and every 2000th."""
    body = [ERROR_LINE if i % 2000 == 4 else MUSIC_LINE for i in range(lines)]
    opening = [b"\\vio<\n"] if nesting_error else []
    return b"".join([b"Text vor der Musik.\n", b"!!\n"] + opening + body + [b"!!\n", b"Ende.\n"])


class Run:
    def __init__(self, korvelt, work, source, stdin):
        for name in os.listdir(work):
            os.remove(os.path.join(work, name))
        self.work = work
        for name, data in (("song.tex", source), ("song.tem", OLD_TRANSLATION), ("notes.txt", UNRELATED)):
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        self.screen = b""
        self.proc = subprocess.Popen([korvelt, "song"], cwd=work, stdin=stdin, stdout=subprocess.PIPE,
                                     env={"LC_ALL": "C", "PATH": os.environ.get("PATH", "/usr/bin:/bin")})
        self.deadline = time.monotonic() + TIMEOUT

    def read_until(self, done):
        """Reads the screen until done(screen) holds; False when the run ended first."""
        while not done(self.screen):
            if time.monotonic() > self.deadline:
                raise RuntimeError("timed out; screen ends with %r" % self.screen[-200:])
            if select.select([self.proc.stdout], [], [], 0.1)[0]:
                data = os.read(self.proc.stdout.fileno(), 4096)
                if not data:
                    return False
                self.screen += data
        return True

    def finish(self):
        self.read_until(lambda _: False)
        return self.proc.wait(timeout=TIMEOUT)

    def file(self, name):
        path = os.path.join(self.work, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()


def after_first_report(screen):
    at = screen.find(REPORT)
    return at >= 0 and screen.count(b"*", at) >= 1000


Moment = collections.namedtuple("Moment", "name lines nesting_error stdin when meddle translation_left")


def replace_translation(work):
    """Puts another file in place of the translation being written."""
    path = os.path.join(work, "replacement")
    with open(path, "wb") as f:
        f.write(REPLACEMENT)
    os.replace(path, os.path.join(work, "song.tem"))


MOMENTS = [
    Moment("mid-run", 200_000, False, subprocess.DEVNULL, after_first_report, None, None),
    Moment("at an error question", 20_000, False, subprocess.PIPE, lambda s: QUESTION in s, None, None),
    # The run removes only the file it created, not another under its name.
    Moment("at an error question, song.tem replaced", 20_000, False, subprocess.PIPE, lambda s: QUESTION in s,
           replace_translation, REPLACEMENT),
    # Nothing is created yet: the old translation stays, and there is no log.
    Moment("at the nesting question", 20_000, True, subprocess.PIPE, lambda s: NESTING_QUESTION in s, None,
           OLD_TRANSLATION),
]

SIGNALS = [("SIGINT", signal.SIGINT), ("SIGTERM", signal.SIGTERM), ("SIGHUP", signal.SIGHUP)]


def check(korvelt, work, moment, signal_name, signal_number, reference_logs):
    source = make_source(moment.lines, moment.nesting_error)
    run = Run(korvelt, work, source, moment.stdin)
    problems = []
    try:
        if not run.read_until(moment.when):
            return [f"the run ended (exit {run.proc.wait()}) before the moment came"]
        if moment.meddle:
            moment.meddle(work)
        run.proc.send_signal(signal_number)
        code = run.finish()
    finally:
        if run.proc.poll() is None:
            run.proc.kill()
            run.proc.wait()
    if code != -signal_number:
        problems.append(f"exit status {code}, expected death by {signal_name}")
    if run.file("song.tex") != source or run.file("song.teo") is not None:
        problems.append("the source is not intact under its name")
    if run.file("notes.txt") != UNRELATED:
        problems.append("the unrelated file changed")
    translation = run.file("song.tem")
    if translation != moment.translation_left:
        problems.append("song.tem holds %s, expected %s" % (
            "nothing" if translation is None else f"{len(translation)} bytes",
            "nothing" if moment.translation_left is None else repr(moment.translation_left)))
    log = run.file("song.log")
    if moment.nesting_error:
        if log is not None:
            problems.append("a log was created")
    elif log is None:
        problems.append("no log")
    else:
        shown, logged = run.screen.count(REPORT), log.count(REPORT)
        if shown == 0 or logged != shown:
            problems.append(f"the screen showed {shown} reports, the log holds {logged}")
        if not reference_logs[moment.lines].startswith(log):
            problems.append("the log is not the beginning of a whole run's log")
    return problems


def main():
    korvelt = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as work:
        reference_logs = {}
        for lines in sorted({moment.lines for moment in MOMENTS}):
            run = Run(korvelt, work, make_source(lines), subprocess.DEVNULL)
            code = run.finish()
            reference_logs[lines] = run.file("song.log") or b""
            if code != 2 or REPORT not in reference_logs[lines]:
                print(f"interrupt test: the whole run of {lines} lines ended with {code}, expected 2 and a log")
                return 1
        for moment in MOMENTS:
            for signal_name, signal_number in SIGNALS:
                for problem in check(korvelt, work, moment, signal_name, signal_number, reference_logs):
                    failures.append(f"{signal_name} {moment.name}: {problem}")
    for failure in failures:
        print(f"interrupt test: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
