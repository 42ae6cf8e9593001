#!/usr/bin/env python3
"""Runs on the real file system that a user meets without trying hard:
sources reached through links, a hard link in the way of the translation,
sources that are no regular files, a second run on the same source, and a
run that runs out of memory. In every case the source's data must survive,
nothing must block, and only a signal sent to it may end a run.

Usage: host_files_test.py KORVELT [--sanitized]
With --sanitized (a build with AddressSanitizer, which reserves more address
space than any tight limit allows) the memory-limit case is left out, and
the run says so.
"""
import fcntl
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SOURCE = b"Text\n!!\n4 c d e f *\n!!\nmore text\n"
ENV = {"LC_ALL": "C.UTF-8", "PATH": os.environ.get("PATH", "/usr/bin:/bin")}


def run(korvelt, args, cwd, timeout=20, preexec_fn=None):
    return subprocess.run([korvelt] + args, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, env=ENV,
                          timeout=timeout, preexec_fn=preexec_fn)


def read(path):
    """The bytes of a file; None when there is none."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def is_translation(path):
    return (read(path) or b"").startswith(b" %%% This is KORVELT")


def link_in_another_folder(korvelt, root):
    """The source in work/, a link to it in other/, run in work/ on the link."""
    write(f"{root}/work/song.tex", SOURCE)
    os.makedirs(f"{root}/other")
    os.symlink("../work/song.tex", f"{root}/other/song.tex")
    r = run(korvelt, ["../other/song.tex"], f"{root}/work")
    yield r.returncode == 0, f"exit {r.returncode}"
    yield read(f"{root}/work/song.teo") == SOURCE, "the source is not kept as work/song.teo"
    yield not os.path.islink(f"{root}/work/song.teo"), "the backup is a link"
    yield is_translation(f"{root}/work/song.tex"), "work/song.tex is not the translation"


def link_in_the_current_folder(korvelt, root):
    """work/song.tex is a link to lib/song.tex: the file in lib/ is the source."""
    write(f"{root}/lib/song.tex", SOURCE)
    os.makedirs(f"{root}/work")
    os.symlink("../lib/song.tex", f"{root}/work/song.tex")
    r = run(korvelt, ["song"], f"{root}/work")
    yield r.returncode == 0, f"exit {r.returncode}: {r.stdout[-300:]!r}"
    yield read(f"{root}/lib/song.teo") == SOURCE, "the source is not kept as lib/song.teo"
    yield (not os.path.islink(f"{root}/work/song.tex") and is_translation(f"{root}/work/song.tex"),
           "the link was not replaced by the translation")


def hard_link_in_the_way(korvelt, root):
    """work/song.tex is a second name of the source found in texin/: refused."""
    write(f"{root}/texin/song.tex", SOURCE)
    os.makedirs(f"{root}/work")
    os.link(f"{root}/texin/song.tex", f"{root}/work/song.tex")
    r = subprocess.run([korvelt, "song"], cwd=f"{root}/work", stdin=subprocess.DEVNULL, capture_output=True,
                       env=dict(ENV, TEXINPUT=f"{root}/texin"), timeout=20)
    # The current folder's song.tex is found first: it is the source itself.
    yield r.returncode == 0, f"exit {r.returncode}"
    yield read(f"{root}/texin/song.tex") == SOURCE, "the other name of the source lost its data"
    for name in os.listdir(f"{root}/work"):
        os.unlink(f"{root}/work/{name}")
    os.link(f"{root}/texin/song.tex", f"{root}/work/song.tex")
    r = run(korvelt, ["../texin/song"], f"{root}/work")
    yield r.returncode == 5, f"exit {r.returncode}, expected 5"
    yield b"ist die Quelle und darf nicht" in r.stdout, "no message that the file is the source"
    yield sorted(os.listdir(f"{root}/work")) == ["song.tex"], f"files made: {os.listdir(root + '/work')}"
    yield read(f"{root}/work/song.tex") == SOURCE, "the hard link lost its data"


def fifo_as_source(korvelt, root):
    os.mkfifo(f"{root}/song.tex")
    r = run(korvelt, ["song"], root, timeout=10)
    yield r.returncode == 5, f"exit {r.returncode}, expected 5"
    yield "keine gewöhnliche Datei".encode() in r.stdout, "no message"
    yield sorted(os.listdir(root)) == ["song.tex"], f"files made: {os.listdir(root)}"


def fifo_in_place_of_the_translation(korvelt, root):
    """A FIFO named like the translation fails the run instead of blocking it."""
    write(f"{root}/song.tex", SOURCE)
    os.mkfifo(f"{root}/song.tem")
    r = run(korvelt, ["song"], root, timeout=10)
    yield r.returncode == 222, f"exit {r.returncode}, expected 222"
    yield read(f"{root}/song.tex") == SOURCE, "the source changed"


def device_as_source(korvelt, root):
    os.symlink("/dev/zero", f"{root}/song.tex")
    r = run(korvelt, ["song"], root, timeout=10)
    yield r.returncode == 5, f"exit {r.returncode}, expected 5"
    yield "keine gewöhnliche Datei".encode() in r.stdout, "no message"


def second_run_on_the_same_source(korvelt, root):
    """Another run holds the source's lock: this one stops at once, touching nothing."""
    write(f"{root}/song.tex", SOURCE)
    with open(f"{root}/song.tex", "rb") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        r = run(korvelt, ["song"], root)
    yield r.returncode == 5, f"exit {r.returncode}, expected 5"
    yield b"wird gerade von einem anderen korvelt-Lauf bearbeitet!" in r.stdout, "no message naming the file"
    yield root.upper().encode() + b"/SONG.TEX" in r.stdout, "the file is not named"
    yield sorted(os.listdir(root)) == ["song.tex"], f"files made: {os.listdir(root)}"


def two_runs_at_once(korvelt, root):
    """Two real runs started together: one translates, the other stops with 5."""
    write(f"{root}/song.tex", b"Text\n!!\n" + b"4 c d e f * 8 g a h c *\n" * 200000 + b"!!\n")
    source = read(f"{root}/song.tex")
    results = []

    def start():
        results.append(run(korvelt, ["song"], root, timeout=120))

    threads = [threading.Thread(target=start) for _ in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    codes = sorted(r.returncode for r in results)
    yield codes in ([0, 5], [0, 0]), f"exit codes {codes}"
    if codes == [0, 0]:
        # The second run came after the first had finished: it met the backup.
        yield any(b".TEO darf nicht existieren" in r.stdout for r in results), "two clean runs on one source"
    yield read(f"{root}/song.teo") == source, "the source was not kept"
    yield is_translation(f"{root}/song.tex"), "no translation"


def out_of_memory(korvelt, root):
    """Under a tight address-space limit every end is a controlled one."""
    seen_fault = False
    clean_runs = 0
    # From a limit too tight to start at all up to a few clean runs: the
    # program's footprint depends on how it was built and linked.
    for limit_kb in range(1000, 40000, 100):
        if clean_runs == 10:
            break
        write(f"{root}/song.tex", SOURCE)
        for name in ("song.teo", "song.tem", "song.log"):
            if os.path.exists(f"{root}/{name}"):
                os.unlink(f"{root}/{name}")
        limit = limit_kb * 1024
        r = run(korvelt, ["song"], root,
                preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
        if r.returncode == 127:
            continue  # too tight for the dynamic loader to start the program at all
        yield r.returncode in (0, 222), f"limit {limit_kb} KB: exit {r.returncode}: {r.stderr[-200:]!r}"
        clean_runs += r.returncode == 0
        if r.returncode == 222:
            seen_fault = True
            yield b"!!! Programmabbruch: Heap-" in r.stdout, f"limit {limit_kb} KB: no heap report: {r.stdout[-200:]!r}"
        data = read(f"{root}/song.teo") if r.returncode == 0 else read(f"{root}/song.tex")
        yield data == SOURCE, f"limit {limit_kb} KB: the source changed"
    yield seen_fault, "no limit made the program run out of memory"


def as_ordinary_user(korvelt, root, paths):
    """The program and what makes its run obey file modes: root reads and
    writes anything, so root hands the paths to the user nobody and runs a
    copy of the program (its own folder may be closed to others) as nobody."""
    if os.geteuid() != 0:
        return korvelt, None
    os.chmod(root, 0o755)
    for path in paths:
        os.chown(path, 65534, 65534)
    copy = os.path.join(root, "korvelt")
    shutil.copy(korvelt, copy)
    os.chmod(copy, 0o755)
    return copy, lambda: (os.setgroups([]), os.setgid(65534), os.setuid(65534))


def folder_that_cannot_be_listed(korvelt, root):
    """Mode 0333 (write and search, no read): the source is still found by its
    name, and the folder's sync after the renaming is no fault."""
    work = f"{root}/work"
    write(f"{work}/song.tex", SOURCE)
    program, as_user = as_ordinary_user(korvelt, root, [work, f"{work}/song.tex"])
    os.chmod(work, 0o333)
    try:
        r = run(program, ["song"], work, preexec_fn=as_user)
    finally:
        os.chmod(work, 0o755)
    yield r.returncode == 0, f"exit {r.returncode}: {r.stdout[-300:]!r}"
    yield read(f"{work}/song.teo") == SOURCE, "the source is not kept as song.teo"
    yield is_translation(f"{work}/song.tex"), "no translation"


def old_translation_that_may_only_be_written(korvelt, root):
    """An old song.tem of mode 0200 is overwritten as before; putting the new
    one on the disk needs no second opening of it."""
    write(f"{root}/song.tex", SOURCE)
    write(f"{root}/song.tem", b"old\n")
    os.chmod(f"{root}/song.tem", 0o200)
    program, as_user = as_ordinary_user(korvelt, root, [root, f"{root}/song.tex", f"{root}/song.tem"])
    r = run(program, ["song"], root, preexec_fn=as_user)
    yield r.returncode == 0, f"exit {r.returncode}: {r.stdout[-200:]!r}"
    yield read(f"{root}/song.teo") == SOURCE, "the source is not kept as song.teo"


def texinput_entry_that_cannot_be_resolved(korvelt, root):
    """A link loop on the search path names no folder; the next entry is searched."""
    os.symlink("loop", f"{root}/loop")
    write(f"{root}/good/song.tex", SOURCE)
    os.makedirs(f"{root}/work")
    r = subprocess.run([korvelt, "song"], cwd=f"{root}/work", stdin=subprocess.DEVNULL, capture_output=True,
                       env=dict(ENV, TEXINPUT=f"{root}/loop:{root}/good"), timeout=20)
    yield r.returncode == 0, f"exit {r.returncode}: {r.stdout[-200:]!r}"


def signal_while_the_screen_is_not_read(korvelt, root):
    """SIGTERM ends a run whose screen output waits for a reader that never reads."""
    write(f"{root}/song.tex", b"Text\n!!\n" + b"4 c d e f * 8 g a h c *\n" * 300000 + b"!!\n")
    read_end, write_end = os.pipe()
    proc = subprocess.Popen([korvelt, "song"], cwd=root, stdin=subprocess.DEVNULL, stdout=write_end,
                            stderr=subprocess.DEVNULL, env=ENV)
    os.close(write_end)
    try:
        time.sleep(1.5)  # the pipe is full long before the run ends
        proc.send_signal(signal.SIGTERM)
        code = proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        code = None
    finally:
        os.close(read_end)
    yield code == -signal.SIGTERM, f"status {code}, expected death by SIGTERM"
    yield not os.path.exists(f"{root}/song.tem"), "the half translation was left"


CASES = [link_in_another_folder, link_in_the_current_folder, hard_link_in_the_way, fifo_as_source,
         fifo_in_place_of_the_translation, device_as_source, second_run_on_the_same_source, two_runs_at_once,
         folder_that_cannot_be_listed, old_translation_that_may_only_be_written,
         texinput_entry_that_cannot_be_resolved, signal_while_the_screen_is_not_read, out_of_memory]


def run_cases(korvelt, cases):
    """Runs each case in a fresh folder and prints what failed; the exit status."""
    failures = 0
    for case in cases:
        with tempfile.TemporaryDirectory() as root:
            root = os.path.realpath(root)
            try:
                for ok, message in case(korvelt, root):
                    if not ok:
                        print(f"{case.__name__}: {message}")
                        failures += 1
            except subprocess.TimeoutExpired:
                print(f"{case.__name__}: the run did not end in time")
                failures += 1
    return 1 if failures else 0


def main_of(cases, unsanitized, why):
    """The command line of such a test: KORVELT [--sanitized], where the
    sanitizer build leaves out the case `unsanitized`, for the reason `why`."""
    korvelt = os.path.abspath(sys.argv[1])
    if "--sanitized" in sys.argv[2:]:
        cases = [case for case in cases if case is not unsanitized]
        print(f"{unsanitized.__name__}: left out in a sanitizer build, {why}")
    return run_cases(korvelt, cases)


def main():
    return main_of(CASES, out_of_memory, "which cannot start under a memory limit")


if __name__ == "__main__":
    sys.exit(main())
