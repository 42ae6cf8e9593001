#!/usr/bin/env python3
"""A run under a file-size limit: the translation's write fails, and the job
must report it as a full disk (exit code 222) rather than die by a signal,
with the source untouched.

Usage: file_size_limit_test.py KORVELT
"""
import os
import resource
import subprocess
import sys
import tempfile

LIMIT = 64 * 1024  # bytes a file may grow to


def main():
    korvelt = os.path.abspath(sys.argv[1])
    source = ("Text vor der Musik.\n!!\n" + "4 c d e f * 8 [<g a h ++c> 2 r *\n" * 20000 + "!!\n").encode()
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "song.tex"), "wb") as f:
            f.write(source)

        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (LIMIT, LIMIT))

        run = subprocess.run([korvelt, "song"], cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                             preexec_fn=limit, env={"LC_ALL": "C.UTF-8", "PATH": os.environ.get("PATH", "")},
                             timeout=60)
        screen = run.stdout.decode("utf-8", "replace")
        failures = []
        if run.returncode != 222:
            failures.append(f"exit status {run.returncode}, expected 222")
        if "!!! Programmabbruch: Platten-Schreibfehler (Disk voll) !!! \u25a0\n" not in screen:
            failures.append("no full-disk report on the screen:\n" + screen[-400:])
        with open(os.path.join(work, "song.tex"), "rb") as f:
            if f.read() != source:
                failures.append("the source changed")
        if os.path.exists(os.path.join(work, "song.teo")):
            failures.append("the source was renamed")
    for failure in failures:
        print(f"file-size limit: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
