#!/usr/bin/env python3
"""Runs korvelt on a pseudo-terminal and answers its questions as a person would.

Usage: run_terminal_test.py KORVELT

Every run gets a fresh directory and a fresh pseudo-terminal whose mode is set
to something a little unusual first (VMIN 5, VTIME 3 in canonical mode), so
that putting back a default mode instead of the terminal's own shows up.
Before each key the script waits until the question is on the screen and the
terminal has been put into non-canonical, no-echo mode, then types. After
every run the terminal's mode must equal the one before it, and no typed key
may be left unread. For Ctrl-Z a small job-control shell starts korvelt in a
process group of its own, in the foreground, as a login shell would: a stop
in an orphaned process group would be ignored. Silent on success; on a failure it names the run, says
what went wrong, shows the screen so far and exits non-zero.
"""
import fcntl
import os
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time

PROMPT_TIMEOUT = 10.0  # seconds for a text or a key wait to appear
RUN_TIMEOUT = 30.0  # seconds for a whole run
SETTLE = 0.05  # a key wait drops keys typed before it begins: type a little later
QUIET = 0.3  # how long an ignored key must leave the screen unchanged

QUESTION = "'0': Abbruch; '+': scrollmode; '-': batchmode; Ziffer: n Zeichen übspr..  ?\n"
ABORT_LINE = " " * 19 + "===== Abbruch, Bearbeitung eingestellt. =====\n"
SCROLL_LINE = " " * 36 + "......keine Fragen.....................\n"
BATCH_LINE = " " * 13 + "......Meldungen ab hier nur noch in SONG.LOG .......\n"
SKIP_LINE = " " * 11 + ".... Ignoriere die nächsten 4 Zeichen. .........\n"
GO_ON_LINE = " " * 29 + "-----  ....weiter....  -----\n"
TOO_MANY_SHARPS = "!Höchstens ein doppeltes Vorzeichen! -> keins gesetzt.\n"

NESTING_QUESTION = " " * 36 + "Trotzdem übersetzen (zur Fehlererkennung) ?\n"
NESTING_YES = "Übersetzung wird trotz des bzw. der Umgebungsschachtelfehler(s) begonnen.\n"
RENAME_QUESTION = "Trotzdem Translation durch TeX vorbereiten (Dateien umbenennen)?\n"
RENAME_YES = "Dateien werden trotz des bzw. der Syntaxfehler(s) umbenannt.\n"
KEY_WAIT = " " * 43 + "<Taste, bitte.>\n"
FAULT = "\n!!! Programmabbruch: Dateizugriff verweigert !!! "
FAULT_END = "■\n"

# A song with an open "<": the nesting question before the translation, the
# list of open environments with its key wait, then the question after errors.
# (Text must follow: a song closed by the very last characters lists nothing.)
OPEN_ENV_SONG = b"!!\n<\n!!\nText\n"
OPEN_ENV_REPORT = "!Umgebungsstack von Korvelt nicht wieder leer. Folgende Umg. sind noch offen:\n"

# Starts korvelt (argv[1]) as a job in the foreground of the terminal on its
# standard input, writes its process id to descriptor argv[2], waits through
# stops and ends as korvelt ended.
JOB_CONTROL_SHELL = r"""
import os, signal, sys
korvelt, pid_fd = sys.argv[1], int(sys.argv[2])
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
pid = os.fork()
if pid == 0:
    os.close(pid_fd)
    os.setpgid(0, 0)
    os.tcsetpgrp(0, os.getpid())
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    os.execv(korvelt, [korvelt, "song"])
try:
    os.setpgid(pid, pid)
except OSError:
    pass  # the child has done it and run on
os.tcsetpgrp(0, pid)
os.write(pid_fd, b"%d" % pid)
os.close(pid_fd)
while True:
    _, status = os.waitpid(pid, os.WUNTRACED)
    if not os.WIFSTOPPED(status):
        break
if os.WIFSIGNALED(status):
    signal.signal(os.WTERMSIG(status), signal.SIG_DFL)
    os.kill(os.getpid(), os.WTERMSIG(status))
os._exit(os.WEXITSTATUS(status))
"""


class Failure(Exception):
    pass


def take_terminal():
    """In the child: make the pseudo-terminal its controlling terminal (for Ctrl-C)."""
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


def control_code(c):
    """Control characters come as bytes, VMIN and VTIME as numbers in non-canonical mode."""
    return c if isinstance(c, int) else ord(c)


def mode_difference(before, after):
    parts = [name + " left off" for flag, name in ((termios.ICANON, "ICANON"), (termios.ECHO, "ECHO"))
             if before[3] & flag and not after[3] & flag]
    for i, name in enumerate(["iflag", "oflag", "cflag", "lflag", "ispeed", "ospeed"]):
        if before[i] != after[i]:
            parts.append(f"{name} {before[i]:#o} -> {after[i]:#o}")
    for i, (b, a) in enumerate(zip(before[6], after[6])):
        if control_code(b) != control_code(a):
            parts.append(f"c_cc[{i}] {control_code(b)} -> {control_code(a)}")
    return ", ".join(parts)


class Run:
    """One run of korvelt on its own pseudo-terminal in its own directory."""

    def __init__(self, korvelt, name, files, cwd="", env=None, job_control=False):
        self.name = name
        self.output = b""
        self.seen = 0  # screen position up to which texts have been matched
        self.master = self.slave = -1
        self.proc = None
        self._dir = tempfile.TemporaryDirectory()
        self.root = os.path.realpath(self._dir.name)
        for path, data in files.items():
            full = os.path.join(self.root, path)
            if data is None:
                os.makedirs(full, exist_ok=True)
                continue
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)
        self.cwd = os.path.join(self.root, cwd)

        self.master, self.slave = os.openpty()
        mode = termios.tcgetattr(self.slave)
        mode[3] |= termios.ICANON | termios.ECHO
        mode[6][termios.VMIN] = 5
        mode[6][termios.VTIME] = 3
        termios.tcsetattr(self.slave, termios.TCSANOW, mode)
        self.before = termios.tcgetattr(self.slave)

        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8"}
        environment.update({k: v.replace("@dir@", self.root) for k, v in (env or {}).items()})
        command, pass_fds, pid_pipe = [korvelt, "song"], (), None
        if job_control:
            pid_pipe = os.pipe()
            command = [sys.executable, "-c", JOB_CONTROL_SHELL, korvelt, str(pid_pipe[1])]
            pass_fds = (pid_pipe[1],)
        self.proc = subprocess.Popen(command, cwd=self.cwd, env=environment,
                                     stdin=self.slave, stdout=self.slave, stderr=self.slave,
                                     start_new_session=True, preexec_fn=take_terminal, pass_fds=pass_fds)
        self.pid = self.proc.pid  # korvelt's own
        if pid_pipe:
            os.close(pid_pipe[1])
            with os.fdopen(pid_pipe[0], "rb") as reader:
                self.pid = int(reader.read())
        self.deadline = time.monotonic() + RUN_TIMEOUT

    # --- the screen -----------------------------------------------------

    @property
    def screen(self):
        return self.output.decode("utf-8", "replace").replace("\r\n", "\n")

    def fail(self, message):
        raise Failure(f"run '{self.name}': {message}\n--- screen so far ---\n{self.screen}")

    def pump(self, seconds):
        """Collects screen output for up to the given time."""
        ready, _, _ = select.select([self.master], [], [], max(seconds, 0))
        if ready:
            try:
                self.output += os.read(self.master, 65536)
            except OSError:
                time.sleep(seconds)

    def wait_for(self, text):
        """Waits until text appears on the screen after what was matched so far."""
        end = min(time.monotonic() + PROMPT_TIMEOUT, self.deadline)
        ended_at = None
        while True:
            found = self.screen.find(text, self.seen)
            if found >= 0:
                self.seen = found + len(text)
                return
            now = time.monotonic()
            if self.proc.poll() is not None:
                ended_at = ended_at or now
                if now - ended_at > 0.5:
                    self.fail(f"the program ended (exit {self.proc.returncode}) "
                              f"without showing {text!r}")
            if now > end:
                self.fail(f"timed out waiting for {text!r}")
            self.pump(0.02)

    def wait_for_key_wait(self, what):
        """Waits until the program reads keys: non-canonical, no echo."""
        end = min(time.monotonic() + PROMPT_TIMEOUT, self.deadline)
        while termios.tcgetattr(self.slave)[3] & (termios.ICANON | termios.ECHO):
            if self.proc.poll() is not None:
                self.fail(f"the program ended (exit {self.proc.returncode}) "
                          f"instead of waiting for a key at {what!r}")
            if time.monotonic() > end:
                self.fail(f"the terminal was not put into non-canonical, no-echo mode "
                          f"while {what!r} waited for a key")
            self.pump(0.005)
        self.pump(SETTLE)

    def wait_stopped(self, what):
        """Waits until korvelt is stopped by a job-control signal."""
        end = min(time.monotonic() + PROMPT_TIMEOUT, self.deadline)
        while True:
            with open(f"/proc/{self.pid}/stat") as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "T":
                    return
            if self.proc.poll() is not None:
                self.fail(f"the program ended (exit {self.proc.returncode}) instead of stopping at {what!r}")
            if time.monotonic() > end:
                self.fail(f"the program did not stop at {what!r}")
            self.pump(0.01)

    # --- typing ---------------------------------------------------------

    def type(self, keys):
        os.write(self.master, keys)

    def answer(self, prompt, keys, reply):
        """Waits for prompt, types keys, expects reply right under it (no echo)."""
        self.wait_for(prompt)
        self.reply(prompt, keys, reply)

    def reply(self, prompt, keys, reply):
        """Types keys at the prompt on the screen; reply must follow it directly."""
        self.wait_for_key_wait(prompt)
        self.type(keys)
        self.expect_next(reply, prompt)

    def expect_next(self, text, after):
        """The next thing on the screen must be text, straight after the prompt."""
        self.wait_until_shown(len(text))
        shown = self.screen[self.seen:self.seen + len(text)]
        if shown != text:
            self.fail(f"after {after!r} expected {text!r} next, got {shown!r}")
        self.seen += len(text)

    def wait_until_shown(self, count):
        end = min(time.monotonic() + PROMPT_TIMEOUT, self.deadline)
        # (a character still arriving shows as U+FFFD at the end: wait for the rest)
        while len(self.screen) < self.seen + count or self.screen.endswith("\ufffd"):
            if time.monotonic() > end or (self.proc.poll() is not None and self.drained()):
                return
            self.pump(0.02)

    def drained(self):
        before = len(self.output)
        self.pump(0.2)
        return len(self.output) == before

    def ignored(self, prompt, key):
        """Types key at the waiting prompt and expects no reaction at all."""
        self.wait_for_key_wait(prompt)
        self.type(key)
        end = time.monotonic() + QUIET
        while time.monotonic() < end:
            self.pump(0.02)
        if self.proc.poll() is not None:
            self.fail(f"{key!r} at {prompt!r} ended the run (exit {self.proc.returncode})")
        if self.screen[self.seen:]:
            self.fail(f"{key!r} at {prompt!r} should be ignored, but the screen "
                      f"showed {self.screen[self.seen:]!r}")

    def key_wait(self, prompt, keys, then):
        """A wait for any key: it must hold until a key comes, and one press ends it."""
        self.wait_for(prompt)
        self.wait_for_key_wait(prompt)
        if then in self.screen[self.seen:] or self.proc.poll() is not None:
            self.fail(f"{prompt!r} did not wait for a key")
        self.type(keys)
        self.wait_for(then)

    # --- the end --------------------------------------------------------

    def finish(self):
        """Waits for the end; checks the terminal's mode and that no key is left."""
        while self.proc.poll() is None:
            if time.monotonic() > self.deadline:
                self.fail(f"the run did not end within {RUN_TIMEOUT:.0f} s")
            self.pump(0.02)
        after = termios.tcgetattr(self.slave)
        if after != self.before:
            self.fail("the terminal's mode was not restored: " + mode_difference(self.before, after))
        # Keys still unread would reach the shell: look in non-canonical mode.
        mode = termios.tcgetattr(self.slave)
        mode[3] &= ~termios.ICANON
        mode[6][termios.VMIN] = 0
        mode[6][termios.VTIME] = 0
        termios.tcsetattr(self.slave, termios.TCSANOW, mode)
        if select.select([self.slave], [], [], 0.1)[0]:
            self.fail(f"typed keys left unread: {os.read(self.slave, 100)!r}")
        os.close(self.slave)
        self.slave = -1
        while True:  # the screen up to the end: the master reports EIO when all is read
            try:
                data = os.read(self.master, 65536)
            except OSError:
                break
            if not data:
                break
            self.output += data
        return self.proc.returncode

    def file(self, path):
        full = os.path.join(self.cwd, path)
        if not os.path.isfile(full):
            return None
        with open(full, "rb") as f:
            return f.read()

    def close(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for fd in (self.master, self.slave):
            if fd >= 0:
                os.close(fd)
        self.master = self.slave = -1
        self._dir.cleanup()


def expect(run, condition, message):
    if not condition:
        run.fail(message)


def check_exit(run, expected):
    code = run.finish()
    expect(run, code == expected, f"exit code {code}, expected {expected}")


def not_renamed(run, source):
    expect(run, run.file("song.tex") == source and run.file("song.tem") is not None
           and run.file("song.teo") is None, "source and translation should keep their names")


def renamed(run, source):
    translation = run.file("song.tex")
    expect(run, run.file("song.teo") == source and run.file("song.tem") is None
           and translation is not None and b"\\beginsong" in translation,
           "source should be song.teo and the translation song.tex")


def answers_at_error_questions(korvelt):
    """'+', '-', a digit, a burst ending in another key, and '0' at the error question."""
    # Each passage has two errors (three sharps); the answer to the first decides
    # what happens at the second.
    source = (b"!!\nxxxc xxxc\n!!\n"  # '+': the second is reported, nothing asked
              b"!!\nxxxc xxxc\n!!\n"  # '-': the second is not shown at all
              b"!!\nxxxc xxxc\n!!\n"  # '4': " xxx" skipped, so there is no second
              b"!!\nxxxc\n!!\n"  # "0x" typed at once: goes on
              b"!!\nxxxc\n!!\nText\n")  # '0': abort
    run = Run(korvelt, "answers at the error question", {"song.tex": source})
    try:
        run.answer(QUESTION, b"+", SCROLL_LINE)
        run.answer(QUESTION, b"-", BATCH_LINE)
        run.answer(QUESTION, b"4", SKIP_LINE)
        run.answer(QUESTION, b"0x", GO_ON_LINE)
        run.answer(QUESTION, b"0", ABORT_LINE)
        run.wait_for("Abnormal termination.")
        check_exit(run, 3)
        reports, questions = run.screen.count(TOO_MANY_SHARPS), run.screen.count(QUESTION)
        expect(run, (reports, questions) == (6, 5),
               f"{reports} error reports and {questions} questions on the screen, expected 6 and 5")
        not_renamed(run, source)
    finally:
        run.close()


def yes_no_questions(korvelt):
    """Upper-case 'J' is ignored at both yes/no questions; 'j' is taken; one key ends a wait."""
    run = Run(korvelt, "yes/no questions and a key wait", {"song.tex": OPEN_ENV_SONG})
    try:
        run.wait_for(NESTING_QUESTION)
        run.ignored(NESTING_QUESTION, b"J")
        run.reply(NESTING_QUESTION, b"j", NESTING_YES)
        run.key_wait(KEY_WAIT, b" ", RENAME_QUESTION)
        run.ignored(RENAME_QUESTION, b"J")
        run.reply(RENAME_QUESTION, b"j", RENAME_YES)
        check_exit(run, 1)
        renamed(run, OPEN_ENV_SONG)
    finally:
        run.close()


def fault_report_wait(korvelt):
    """The fault report waits for one key; a cursor key counts as one press."""
    run = Run(korvelt, "fault report", {"texin/song.tex": b"!!\n!!\n", "work/song.tex": None},
              cwd="work", env={"TEXINPUT": "@dir@/texin"})
    try:
        run.key_wait(FAULT, b"\x1b[A", FAULT_END)
        check_exit(run, 222)
    finally:
        run.close()


def signal_during_key_wait(korvelt, name, send, signal_number):
    """The run ends by the signal; the half translation goes, the log keeps the report shown."""
    run = Run(korvelt, name + " during a key wait", {"song.tex": OPEN_ENV_SONG})
    try:
        run.answer(NESTING_QUESTION, b"j", NESTING_YES)
        run.wait_for(KEY_WAIT)
        run.wait_for_key_wait(KEY_WAIT)
        send(run)
        code = run.finish()
        expect(run, code == -signal_number, f"exit status {code}, expected death by {name}")
        expect(run, run.file("song.tex") == OPEN_ENV_SONG and run.file("song.teo") is None,
               "the source should be intact under its name")
        expect(run, run.file("song.tem") is None, "the translation should be removed")
        log = (run.file("song.log") or b"").decode("cp437")
        expect(run, OPEN_ENV_REPORT in run.screen and OPEN_ENV_REPORT in log,
               "the report shown should be in the log")
    finally:
        run.close()


def stop_and_continue_at_question(korvelt, name, stop, mode_restored):
    """A stop at an error question, then the shell sets its own mode and
    continues the job: a digit is the answer again, unseen, without Enter.
    A Ctrl-Z gives the terminal its own mode back while the run is stopped."""
    source = b"!!\nxxxc xxxc\n!!\nText\n"
    run = Run(korvelt, name + " at an error question", {"song.tex": source}, job_control=True)
    try:
        run.wait_for(QUESTION)
        run.wait_for_key_wait(QUESTION)
        stop(run)
        run.wait_stopped(QUESTION)
        mode = termios.tcgetattr(run.slave)
        expect(run, mode == run.before or not mode_restored,
               "while stopped the terminal should have its own mode: " + mode_difference(run.before, mode))
        termios.tcsetattr(run.slave, termios.TCSANOW, run.before)
        os.kill(run.pid, signal.SIGCONT)
        run.reply(QUESTION, b"4", SKIP_LINE)
        run.answer(RENAME_QUESTION, b"n", "Dateien *nicht* umbenannt.")
        check_exit(run, 2)
        not_renamed(run, source)
    finally:
        run.close()


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: run_terminal_test.py KORVELT")
    korvelt = os.path.abspath(sys.argv[1])
    checks = [
        answers_at_error_questions,
        yes_no_questions,
        fault_report_wait,
        lambda k: signal_during_key_wait(k, "SIGTERM", lambda r: r.proc.send_signal(signal.SIGTERM),
                                         signal.SIGTERM),
        lambda k: signal_during_key_wait(k, "Ctrl-C", lambda r: r.type(b"\x03"), signal.SIGINT),
        lambda k: signal_during_key_wait(k, "SIGHUP", lambda r: r.proc.send_signal(signal.SIGHUP),
                                         signal.SIGHUP),
        lambda k: stop_and_continue_at_question(k, "Ctrl-Z", lambda r: r.type(b"\x1a"), True),
        lambda k: stop_and_continue_at_question(k, "SIGSTOP", lambda r: os.kill(r.pid, signal.SIGSTOP), False),
    ]
    for check in checks:
        try:
            check(korvelt)
        except Failure as failure:
            sys.exit(f"terminal test failed: {failure}")


if __name__ == "__main__":
    main()
