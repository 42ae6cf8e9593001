#!/usr/bin/env python3
"""Vim's quickfix list, read from korvelt's log and screen under
-file-line-error, must jump to the line of each fault in the source.

Usage: quickfix_test.py KORVELT

The source lies in a subfolder and is named without its extension, so the
jumps also show that the path is the one the file was found by, relative
as it was given. Vim must be installed: .ci/run installs it.
"""
import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = (b"Text vor der Musik\n"                  # 1
          b"!!\n"                                  # 2
          b"4 c \\foo d e\n"                       # 3: a command that does not exist
          b"8 f g a\n"                             # 4
          b"xxxc 4 d\n"                            # 5: three sharps
          b"!!\n"                                  # 6
          b"Text mit Umlaut \x84\n"                # 7
          b"!!\n"                                  # 8
          b"\\group c d\n"                         # 9: no "<" after the command
          b"4 e ~ f\n"                             # 10: an unknown character
          b"!!\n")                                 # 11

# (line, a part of the message) of each fault, in order.
EXPECTED = [
    (3, "Befehl in KorVelt nicht definiert!"),
    (5, "chstens ein doppeltes Vorzeichen!"),
    (9, "Argument tragender Befehl ohne folgende Umgebung"),
    (10, "Unbekanntes Zeichen '~'"),
    (11, "Umgebungsstack von Korvelt nicht wieder leer."),  # the group of line 9, left open
]

VIM_SCRIPT = r"""
set errorformat=%f:%l:\ %m
execute 'cfile ' . fnameescape($QUICKFIX_FROM)
let jumps = []
let entries = getqflist()
for i in range(len(entries))
  if entries[i].valid
    execute 'cc ' . (i + 1)
    call add(jumps, expand('%') . "\t" . line('.') . "\t" . getline('.') . "\t" . entries[i].text)
  endif
endfor
call writefile(jumps, $QUICKFIX_TO)
qa!
"""


def jumps(work, listing):
    """Where Vim's quickfix commands land for the errors in `listing`:
    a list of (file, line number, that line's text, message)."""
    script = os.path.join(work, "jumps.vim")
    with open(script, "w") as f:
        f.write(VIM_SCRIPT)
    out = os.path.join(work, "jumps.txt")
    env = dict(os.environ, QUICKFIX_FROM=listing, QUICKFIX_TO=out)
    subprocess.run(["vim", "-es", "-N", "-u", "NONE", "-i", "NONE", "-S", script], cwd=work, env=env,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, timeout=60, check=False)
    with open(out, encoding="latin-1") as f:
        return [tuple(line.rstrip("\n").split("\t")) for line in f]


def main():
    korvelt = os.path.abspath(sys.argv[1])
    if shutil.which("vim") is None:
        print("quickfix: vim is not installed (Debian: vim)")
        return 1
    failures = []
    with tempfile.TemporaryDirectory() as work:
        os.makedirs(os.path.join(work, "scores"))
        with open(os.path.join(work, "scores", "song.tex"), "wb") as f:
            f.write(SOURCE)
        run = subprocess.run([korvelt, "-file-line-error", "-interaction=nonstopmode", "scores/song"], cwd=work,
                             env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8"},
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        if run.returncode != 2:
            failures.append(f"exit code {run.returncode}, expected 2")
        with open(os.path.join(work, "screen.txt"), "wb") as f:
            f.write(run.stdout)
        source_lines = SOURCE.decode("cp437").split("\n")
        for listing in ("song.log", "screen.txt"):
            found = jumps(work, listing)
            if len(found) != len(EXPECTED):
                failures.append(f"{listing}: {len(found)} quickfix entries, expected {len(EXPECTED)}: {found}")
                continue
            for (path, line, text, message), (want_line, want_message) in zip(found, EXPECTED):
                where = f"{listing}: entry for line {want_line}"
                if path != "scores/song.tex":
                    failures.append(f"{where}: jumped to file {path!r}")
                if line != str(want_line) or text != source_lines[want_line - 1]:
                    failures.append(f"{where}: jumped to line {line}, {text!r}")
                if want_message not in message:
                    failures.append(f"{where}: message {message!r}")
    for failure in failures:
        print(f"quickfix: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
