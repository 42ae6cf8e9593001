#!/usr/bin/env python3
"""Runs korvelt with a batch file ending in ".sh", then runs that script
with /bin/sh (or by itself, as an executable) in the folder korvelt ran in:
afterwards every file must be as before the run, the source under its own
name and the translation under NAME.TEM beside the script.

Usage: undo_script_test.py KORVELT
"""
import os
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from run_golden import read_tree  # noqa: E402

SOURCE = b"Text\n!!\n4 c d e f\n!!\nmore text\n"
ENV = {"LC_ALL": "C.UTF-8", "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
ODD_NAME = "It's a \"$HOME\" `song` *"


class Case:
    """files: the tree before the run; cwd: where korvelt and the script run;
    translation: its names there after the run and after the undo;
    run_script: the command that runs the script; old_script_mode: the mode
    of a script that is there before the run."""

    def __init__(self, name, files, args, translation, run_script, cwd=".", texinput=None, umask=0o022,
                 old_script_mode=None):
        self.name, self.files, self.args, self.translation = name, files, args, translation
        self.run_script, self.cwd, self.texinput, self.umask = run_script, cwd, texinput, umask
        self.old_script_mode = old_script_mode

    def script(self):
        return os.path.normpath(os.path.join(self.cwd, self.args[-1][1:]))


CASES = [
    Case("plain name", {"song.tex": SOURCE}, ["song", "!undo.sh"], ("song.tex", "song.tem"),
         ["/bin/sh", "undo.sh"]),
    Case("blanks, quotes and shell characters in mixed case, run as an executable",
         {ODD_NAME + ".Tex": SOURCE}, [ODD_NAME, "!UNDO.SH"], (ODD_NAME + ".Tex", ODD_NAME + ".Tem"),
         ["./UNDO.SH"], umask=0o077),
    Case("source along TEXINPUT in a folder with a quote, script in a third folder",
         {"my 'tex' files/sub/song.tex": SOURCE, "work/song.txt": b"other\n", "scripts/keep": b""},
         ["sub/song", "!../scripts/undo.sh"], ("song.tex", "song.tem"), ["/bin/sh", "../scripts/undo.sh"],
         cwd="work", texinput="../my 'tex' files"),
    Case("source with an extension of its own, an old script replaced",
         {"song.ktx": SOURCE, "Undo.Sh": b"echo old\n"}, ["song.ktx", "!Undo.Sh"], ("song.tex", "song.tem"),
         ["./Undo.Sh"], old_script_mode=0o644),
]

def check(korvelt, case, root):
    """Yields (ok, message) for each thing the case checks."""
    for path, data in case.files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)) or root, exist_ok=True)
        with open(os.path.join(root, path), "wb") as f:
            f.write(data)
    script = os.path.join(root, case.script())
    if case.old_script_mode is not None:
        os.chmod(script, case.old_script_mode)
    before = read_tree(root)
    cwd = os.path.join(root, case.cwd)
    env = dict(ENV, **({"TEXINPUT": case.texinput} if case.texinput else {}))

    r = subprocess.run([korvelt] + case.args, cwd=cwd, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                       timeout=30, preexec_fn=lambda: os.umask(case.umask))
    yield r.returncode == 0, f"korvelt: exit {r.returncode}: {r.stdout[-300:]!r}"
    with open(os.path.join(cwd, case.translation[0]), "rb") as f:
        translated = f.read()
    yield translated.startswith(b" %%% This is KORVELT"), "no translation in place after the run"

    mode = stat.S_IMODE(os.stat(script).st_mode)
    old = case.old_script_mode
    expected_mode = old | (old & 0o444) >> 2 if old is not None else 0o777 & ~case.umask
    yield mode == expected_mode, f"script mode {mode:o}, expected {expected_mode:o}"

    with open(script, "rb") as f:
        written = f.read()
    done = subprocess.run(case.run_script, cwd=cwd, env=ENV, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=30)
    yield done.returncode == 0 and not done.stderr, \
        f"script: exit {done.returncode}: {done.stderr!r}\n{written.decode(errors='replace')}"

    expected = dict(before)
    expected[case.script()] = written
    expected[os.path.normpath(os.path.join(case.cwd, case.translation[1]))] = translated
    after = read_tree(root)
    wrong = [f"{path}: {'missing' if path not in after else 'left over' if path not in expected else 'changed'}"
             for path in sorted(set(expected) | set(after)) if expected.get(path) != after.get(path)]
    yield not wrong, "after the script " + ", ".join(wrong) + f"; the script:\n{written.decode(errors='replace')}"


def main():
    korvelt = os.path.abspath(sys.argv[1])
    failures = 0
    for case in CASES:
        with tempfile.TemporaryDirectory() as root:
            root = os.path.realpath(root)
            try:
                for ok, message in check(korvelt, case, root):
                    if not ok:
                        print(f"{case.name}: {message}")
                        failures += 1
            except (OSError, subprocess.TimeoutExpired) as error:
                print(f"{case.name}: {error}")
                failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
