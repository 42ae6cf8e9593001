#!/usr/bin/env python3
"""The files a run writes are its own, on the real file system: links, hard
links, FIFOs and directories at the names the job derives; the -o target
reached through links, a device, a FIFO, a terminal, standard output or a
file the user may not write; the logs of -o runs; runs at the same time and
leftovers of killed ones; a reader that goes away; a source saved anew while
the run waits at a question. Whatever happens, a file the job did not create
keeps its data, and nothing blocks.

Usage: own_files_test.py KORVELT [--sanitized]
With --sanitized (AddressSanitizer's shadow memory dwarfs the program's own)
the memory case is left out, and the run says so.
"""
import fcntl
import os
import select
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time
import tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_files_test import as_ordinary_user, is_translation, main_of, read, write  # noqa: E402

SOURCE = b"Text\n!!\n4 c d e f *\n!!\nmore text\n"
# An undefined command: an error, which asks its question.
FAULTY = b"Text\n!!\n4 c \\foo d\n!!\nmore text\n"
CHANGED = b"Text saved while the run waited\n!!\n4 c d\n!!\n"
ENV = {"LC_ALL": "C.UTF-8", "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
QUIET = ["-interaction=nonstopmode"]


def run(korvelt, args, cwd, timeout=20, preexec_fn=None, stdout=subprocess.PIPE):
    return subprocess.run([korvelt] + args, cwd=cwd, stdin=subprocess.DEVNULL, stdout=stdout,
                          stderr=subprocess.PIPE, env=ENV, timeout=timeout, preexec_fn=preexec_fn)


def big_source(lines=300000):
    return b"Text\n!!\n" + b"4 c d e f * 8 g a h c *\n" * lines + b"!!\n"


def translation_of(korvelt, root, source):
    """What a clean -o run makes of the source, made in a folder of its own."""
    folder = tempfile.mkdtemp(dir=root)
    write(f"{folder}/song.ktx", source)
    r = run(korvelt, QUIET + ["-o", "-", "song.ktx"], folder, timeout=60)
    assert r.returncode == 0 and r.stdout.startswith(b" %%% This is KORVELT"), r.stderr[-300:]
    return r.stdout


def read_regular(path):
    """The bytes of a regular file, never of what a link leads to (/dev/full has no end)."""
    try:
        return read(path) if stat.S_ISREG(os.lstat(path).st_mode) else None
    except FileNotFoundError:
        return None


def link_text(path):
    return os.readlink(path) if os.path.islink(path) else None


def listing(folder):
    return sorted(os.listdir(folder))


def leftovers(*folders):
    return [f"{folder}/{name}" for folder in folders for name in os.listdir(folder) if ".korvelt-" in name]


def wait_for(proc, screen, text):
    """Reads the screen of a run started by start_at_question until `text` shows."""
    deadline = time.monotonic() + 15
    while text not in screen and time.monotonic() < deadline:
        ready, _, _ = select.select([proc.stdout], [], [], 0.1)
        if ready:
            chunk = os.read(proc.stdout.fileno(), 1 << 16)
            if not chunk:
                break
            screen += chunk
    return screen


def start_at_question(korvelt, args, cwd):
    """Starts a run whose answers come from a pipe and returns it, with its
    screen so far, once it waits at the first error's question."""
    proc = subprocess.Popen([korvelt] + args, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, env=ENV)
    return proc, wait_for(proc, b"", b"Ziffer:")


LAST_QUESTION = b"(Dateien umbenennen)?"


def answer(proc, screen, keys):
    """Sends the answers and waits for the end: (exit code, whole screen)."""
    try:
        out, _ = proc.communicate(keys, timeout=20)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        raise
    return proc.returncode, screen + out


# (name the job derives, batch-file parameter, source, expected exit code)
DERIVED_NAMES = [
    ("song.tem", None, SOURCE, 0),
    ("song.log", None, SOURCE, 0),
    ("song.log", None, FAULTY, 2),  # the log is kept: it must be a file of its own
    ("undo.bat", "!undo.bat", SOURCE, 0),
    ("undo.sh", "!undo.sh", SOURCE, 0),
]


def links_at_derived_names(korvelt, root):
    """A link at a name the job derives is replaced; what it points to, a
    user's file or /dev/full, is never written."""
    for name, batch, source, code in DERIVED_NAMES:
        for target in ("../home/precious.txt", "/dev/full"):
            case = f"{name} -> {target} ({code})"
            work = tempfile.mkdtemp(dir=root)
            write(f"{work}/work/song.tex", source)
            write(f"{work}/home/precious.txt", b"precious\n")
            os.symlink(target, f"{work}/work/{name}")
            r = run(korvelt, QUIET + ["song"] + ([batch] if batch else []), f"{work}/work")
            yield r.returncode == code, f"{case}: exit {r.returncode}: {r.stdout[-300:]!r}"
            yield read(f"{work}/home/precious.txt") == b"precious\n", f"{case}: the linked file was written"
            yield stat.S_ISCHR(os.stat("/dev/full").st_mode), f"{case}: /dev/full is no longer a device"
            yield not os.path.islink(f"{work}/work/{name}"), f"{case}: the link is still there"
            if code == 0:
                yield read(f"{work}/work/song.teo") == source, f"{case}: the source is not kept as song.teo"
                yield is_translation(f"{work}/work/song.tex"), f"{case}: song.tex is not the translation"
            else:
                log = read_regular(f"{work}/work/{name}") or b""
                yield b"nicht definiert" in log, f"{case}: the log lacks the error: {log!r:.200}"
            if batch:
                script = read_regular(f"{work}/work/{name}") or b""
                yield b"SONG.TEO" in script.upper(), f"{case}: the batch file lacks the renaming: {script!r}"


def files_at_the_translation_name(korvelt, root):
    """A hard link to another file is replaced, never written through; a FIFO
    or a directory fails the run at once and stays what it was."""
    write(f"{root}/hard/song.tex", SOURCE)
    write(f"{root}/hard/other.txt", b"other\n")
    os.link(f"{root}/hard/other.txt", f"{root}/hard/song.tem")
    r = run(korvelt, QUIET + ["song"], f"{root}/hard")
    yield r.returncode == 0, f"hard link: exit {r.returncode}"
    yield read(f"{root}/hard/other.txt") == b"other\n", "hard link: the other file was written"
    yield is_translation(f"{root}/hard/song.tex"), "hard link: no translation"

    for kind, make, is_kind in (("FIFO", os.mkfifo, stat.S_ISFIFO), ("directory", os.mkdir, stat.S_ISDIR)):
        work = f"{root}/{kind}"
        write(f"{work}/song.tex", SOURCE)
        make(f"{work}/song.tem")
        r = run(korvelt, QUIET + ["song"], work, timeout=10)
        yield r.returncode == 222, f"{kind}: exit {r.returncode}, expected 222"
        yield is_kind(os.lstat(f"{work}/song.tem").st_mode), f"{kind}: song.tem is no {kind} any more"
        yield read(f"{work}/song.tex") == SOURCE, f"{kind}: the source changed"
        yield not os.path.exists(f"{work}/song.teo"), f"{kind}: the source was renamed"


def target_through_links_keeps_its_mode(korvelt, root):
    """-o follows links, each relative to its own folder, to the final file,
    which is replaced with its permission bits; the links stay links."""
    expected = translation_of(korvelt, root, SOURCE)
    work = f"{root}/work"
    write(f"{work}/song.ktx", SOURCE)
    write(f"{work}/real/deep/final.tex", b"old\n")
    os.makedirs(f"{work}/sub")
    os.symlink("../real/mid.tex", f"{work}/sub/out.tex")
    os.symlink("deep/final.tex", f"{work}/real/mid.tex")
    write(f"{work}/plain.tex", b"old\n")
    # (option naming the target, the target, the file replaced, its mode)
    for option, target, final, mode in ((["-o", "sub/out.tex"], "sub/out.tex", "real/deep/final.tex", 0o600),
                                        (["-output=plain.tex"], "plain.tex", "plain.tex", 0o640)):
        os.chmod(f"{work}/{final}", mode)
        r = run(korvelt, QUIET + option + ["song.ktx"], work)
        yield r.returncode == 0, f"{target}: exit {r.returncode}: {r.stdout[-300:]!r}"
        yield read(f"{work}/{final}") == expected, f"{target}: {final} is not the translation"
        yield stat.S_IMODE(os.lstat(f"{work}/{final}").st_mode) == mode, f"{target}: {final} lost mode {mode:o}"
    yield link_text(f"{work}/sub/out.tex") == "../real/mid.tex", "sub/out.tex is no longer the link"
    yield link_text(f"{work}/real/mid.tex") == "deep/final.tex", "real/mid.tex is no longer the link"
    yield read(f"{work}/song.ktx") == SOURCE, "the source changed"
    found = leftovers(work, f"{work}/sub", f"{work}/real", f"{work}/real/deep")
    yield not found, f"temporary files left: {found}"
    yield listing(work) == ["plain.tex", "real", "song.ktx", "sub"], f"files made: {listing(work)}"


def read_fifo(fifo):
    """Starts a reader of the FIFO, as a pipeline's next program would be; the
    function returned ends it and gives what it read. A run that never opened
    the FIFO leaves the reader waiting: a writer that opens and closes it at
    once lets it go."""
    got = []
    thread = threading.Thread(target=lambda: got.append(read(fifo)), daemon=True)
    thread.start()

    def finish():
        try:
            os.close(os.open(fifo, os.O_WRONLY | os.O_NONBLOCK))
        except OSError:
            pass  # no reader waits any more: it has read the run's writing
        thread.join(5)
        return got[0] if got else None
    return finish


def read_terminal(master):
    """What waits on a pseudo-terminal's master side; the line discipline hands
    it on a moment after the write."""
    data = b""
    while select.select([master], [], [], 0.2 if data else 2)[0]:
        chunk = os.read(master, 1 << 16)
        if not chunk:
            break
        data += chunk
    return data


def system_stdout():
    """The machine's /dev/stdout and what lies beside it."""
    return link_text("/dev/stdout"), set(os.listdir("/dev"))


def restore_system_stdout(before, case):
    """A run that took /dev/stdout for a file to replace would leave every later
    program of the machine without its standard output: put the link back,
    remove the files the run left beside it, and count it as a failure."""
    link, names = before
    now = link_text("/dev/stdout")
    made = [name for name in set(os.listdir("/dev")) - names
            if "stdout" in name and stat.S_ISREG(os.lstat(f"/dev/{name}").st_mode)]
    for name in made:
        os.unlink(f"/dev/{name}")
    if now != link and link is not None:
        os.symlink(link, "/dev/.stdout.restored")
        os.replace("/dev/.stdout.restored", "/dev/stdout")
    yield now == link and not made, f"{case}: /dev/stdout was replaced ({now}) or files were left in /dev: {made}"


def targets_that_are_no_regular_files(korvelt, root):
    """A device, a FIFO, a terminal and standard output are written into,
    never replaced, renamed or removed."""
    expected = translation_of(korvelt, root, SOURCE)
    work = f"{root}/work"
    write(f"{work}/song.ktx", SOURCE)
    os.makedirs(f"{root}/dev")

    if os.geteuid() == 0:
        os.mknod(f"{root}/dev/nul", 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        r = run(korvelt, QUIET + ["-o", f"{root}/dev/nul", "song.ktx"], work)
        yield r.returncode == 0, f"device: exit {r.returncode}: {r.stdout[-300:]!r}"
        st = os.lstat(f"{root}/dev/nul")
        yield stat.S_ISCHR(st.st_mode) and st.st_rdev == os.makedev(1, 3), "device: no longer the null device"
        yield listing(f"{root}/dev") == ["nul"], f"device: files beside it: {listing(root + '/dev')}"
    else:
        print("targets_that_are_no_regular_files: device node left out: mknod needs root")

    os.mkfifo(f"{root}/dev/fifo")
    finish = read_fifo(f"{root}/dev/fifo")
    r = run(korvelt, QUIET + ["-o", f"{root}/dev/fifo", "song.ktx"], work, timeout=10)
    got = finish()
    yield r.returncode == 0, f"FIFO: exit {r.returncode}: {r.stdout[-300:]!r}"
    yield got == expected, f"FIFO: the reader got {got!r:.200}"
    yield stat.S_ISFIFO(os.lstat(f"{root}/dev/fifo").st_mode), "FIFO: no longer a FIFO"

    # The translation is far smaller than the terminal's buffer: read after the run.
    master, slave = os.openpty()
    tty.setraw(slave)  # no translation of line ends on the way
    try:
        r = run(korvelt, QUIET + ["-o", os.ttyname(slave), "song.ktx"], work, timeout=10)
        got = read_terminal(master)
    finally:
        os.close(slave)
        os.close(master)
    yield r.returncode == 0, f"terminal: exit {r.returncode}: {r.stdout[-300:]!r}"
    yield got == expected, f"terminal: the reader got {got!r:.200}"

    for how in ("pipe", "file"):
        case = f"/dev/stdout on a {how}"
        before = system_stdout()
        with open(f"{root}/dev/stdout.txt", "w+b") as f:
            inode = os.fstat(f.fileno()).st_ino
            r = run(korvelt, QUIET + ["-o", "/dev/stdout", "song.ktx"], work,
                    stdout=subprocess.PIPE if how == "pipe" else f)
            f.seek(0)
            got = r.stdout if how == "pipe" else f.read()
        yield from restore_system_stdout(before, case)
        yield r.returncode == 0, f"{case}: exit {r.returncode}: {r.stderr[-300:]!r}"
        yield got == expected, f"{case}: standard output got {got[:200]!r}"
        yield r.stderr.startswith(b"**********  This is KORVELT"), f"{case}: the screen is not on standard error"
        yield os.stat(f"{root}/dev/stdout.txt").st_ino == inode, f"{case}: the file was replaced"

    yield listing(work) == ["song.ktx"], f"files made: {listing(work)}"
    found = leftovers(f"{root}/dev")
    yield not found, f"temporary files left: {found}"


def targets_the_user_may_not_write(korvelt, root):
    """Refused with exit 5 before anything is made: a target of mode 0444
    owned by another user, and one in a folder closed to the user."""
    work = f"{root}/work"
    write(f"{work}/song.ktx", SOURCE)
    write(f"{work}/readonly.tex", b"old\n")
    write(f"{root}/closed/out.tex", b"old\n")
    program, as_user = as_ordinary_user(korvelt, root, [work, f"{work}/song.ktx"])
    os.chmod(f"{work}/readonly.tex", 0o444)
    if os.geteuid() == 0:
        os.chown(f"{work}/readonly.tex", 1, 1)
    os.chmod(f"{root}/closed", 0o555)
    try:
        for target, folder in (("readonly.tex", work), (f"{root}/closed/out.tex", f"{root}/closed")):
            before = listing(work), listing(folder)
            r = run(program, QUIET + ["-o", target, "song.ktx"], work, preexec_fn=as_user)
            yield r.returncode == 5, f"{target}: exit {r.returncode}, expected 5: {r.stdout[-300:]!r}"
            yield b"darf nicht geschrieben werden" in r.stdout, f"{target}: no message: {r.stdout[-300:]!r}"
            after = listing(work), listing(folder)
            yield after == before, f"{target}: files made: {after}"
            path = target if target.startswith("/") else f"{work}/{target}"
            yield read(path) == b"old\n", f"{target}: the target changed"
    finally:
        os.chmod(f"{root}/closed", 0o755)
    yield stat.S_IMODE(os.stat(f"{work}/readonly.tex").st_mode) == 0o444, "the mode of readonly.tex changed"


def logs_of_output_runs(korvelt, root):
    """The log of -o FILE is FILE.klog beside FILE, kept only when there was
    something to report; TeX's own song.log is never touched. Without a file
    of its own to name it after, the log is the source's name with .klog in
    the current folder."""
    tex_log = b"TeX's log of song.tex\n"
    # (source, target, exit code, files expected in work/ afterwards)
    cases = [
        (SOURCE, "song.tex", 0, ["song.log", "song.tex"]),
        (FAULTY, "song.tex", 2, ["song.log", "song.tex.klog"]),
        (FAULTY, "-", 2, ["song.ktx.klog", "song.log"]),
        (FAULTY, "fifo", 2, ["song.ktx.klog", "song.log"]),
    ]
    for source, target, code, files in cases:
        case = f"-o {target} ({code})"
        base = tempfile.mkdtemp(dir=root)
        write(f"{base}/src/song.ktx", source)
        write(f"{base}/work/song.log", tex_log)
        os.makedirs(f"{base}/dev")
        finish = None
        if target == "fifo":
            target = f"{base}/dev/fifo"
            os.mkfifo(target)
            finish = read_fifo(target)
        r = run(korvelt, QUIET + ["-o", target, "../src/song.ktx"], f"{base}/work", timeout=10)
        if finish:
            finish()
        yield r.returncode == code, f"{case}: exit {r.returncode}: {r.stdout[-300:]!r}"
        yield read(f"{base}/work/song.log") == tex_log, f"{case}: song.log changed"
        yield listing(f"{base}/work") == files, f"{case}: files {listing(base + '/work')}, expected {files}"
        yield listing(f"{base}/src") == ["song.ktx"], f"{case}: files beside the source: {listing(base + '/src')}"
        yield listing(f"{base}/dev") in ([], ["fifo"]), f"{case}: files beside the target: {listing(base + '/dev')}"
        if code:
            klog = [name for name in files if name.endswith(".klog")][0]
            yield b"nicht definiert" in (read(f"{base}/work/{klog}") or b""), f"{case}: {klog} lacks the error"
        if target == "-":
            yield r.stdout == b"", f"{case}: a failed run wrote {r.stdout[:200]!r}"


def output_runs_at_the_same_time(korvelt, root):
    """While one -o run waits at a question, a second runs to its end: on
    the same source (they share its lock), and to a target of the same stem."""
    # (source and target of the run that waits, of the run in between)
    for (first_source, first), (second_source, second) in ((("song.ktx", "a.tex"), ("song.ktx", "b.tex")),
                                                           (("song.ktx", "out.tex"), ("other.ktx", "out.ltx"))):
        case = f"-o {first} {first_source} with -o {second} {second_source}"
        work = tempfile.mkdtemp(dir=root)
        write(f"{work}/song.ktx", FAULTY)
        write(f"{work}/other.ktx", FAULTY)
        waiting, screen = start_at_question(korvelt, ["-o", first, first_source], work)
        if b"Ziffer:" not in screen:
            waiting.kill()
            answer(waiting, screen, b"")
            yield False, f"{case}: the first run asked nothing: {screen[-300:]!r}"
            continue
        # Answers: go on after the error, translate all the same.
        between = subprocess.run([korvelt, "-o", second, second_source], cwd=work, input=b"\nj\n",
                                 capture_output=True, env=ENV, timeout=20)
        code, screen = answer(waiting, screen, b"\nj\n")
        yield between.returncode == 1, f"{case}: second run: exit {between.returncode}: {between.stdout[-300:]!r}"
        yield code == 1, f"{case}: first run: exit {code}: {screen[-300:]!r}"
        for target in (first, second):
            yield is_translation(f"{work}/{target}"), f"{case}: {target} is not the translation"
            log = read(f"{work}/{target}.klog") or b""
            yield b"nicht definiert" in log, f"{case}: {target}.klog lacks the error"
        yield read(f"{work}/song.ktx") == FAULTY, f"{case}: the source changed"


def locks_held_by_another_process(korvelt, root):
    """A run that renames the source needs it alone; -o runs only read it."""
    # (lock held on the source, arguments, expected exit code)
    cases = [
        (fcntl.LOCK_SH, ["song"], 5),
        (fcntl.LOCK_EX, ["-o", "out.tex", "song.tex"], 5),
        (fcntl.LOCK_SH, ["-o", "out.tex", "song.tex"], 0),
    ]
    for lock, args, code in cases:
        case = f"{'shared' if lock == fcntl.LOCK_SH else 'exclusive'} lock, {' '.join(args)}"
        work = tempfile.mkdtemp(dir=root)
        write(f"{work}/song.tex", SOURCE)
        with open(f"{work}/song.tex", "rb") as held:
            fcntl.flock(held, lock)
            r = run(korvelt, QUIET + args, work)
        yield r.returncode == code, f"{case}: exit {r.returncode}, expected {code}: {r.stdout[-300:]!r}"
        yield read(f"{work}/song.tex") == SOURCE, f"{case}: the source changed"
        if code == 5:
            yield b"wird gerade von einem anderen korvelt-Lauf bearbeitet" in r.stdout, f"{case}: no message"
            yield listing(work) == ["song.tex"], f"{case}: files made: {listing(work)}"
        else:
            yield is_translation(f"{work}/out.tex"), f"{case}: out.tex is not the translation"


def leftovers_of_killed_runs(korvelt, root):
    """A hidden temporary file nobody holds is a killed run's and goes; one
    that is locked belongs to a live run and stays."""
    for locked in (False, True):
        case = "locked leftover" if locked else "leftover"
        work = tempfile.mkdtemp(dir=root)
        write(f"{work}/song.tex", SOURCE)
        write(f"{work}/.out.tex.korvelt-5", b"half a translation\n")
        with open(f"{work}/.out.tex.korvelt-5", "rb") as held:
            if locked:
                fcntl.flock(held, fcntl.LOCK_EX)
            r = run(korvelt, QUIET + ["-o", "out.tex", "song.tex"], work)
        yield r.returncode == 0, f"{case}: exit {r.returncode}: {r.stdout[-300:]!r}"
        yield is_translation(f"{work}/out.tex"), f"{case}: out.tex is not the translation"
        kept = read(f"{work}/.out.tex.korvelt-5")
        yield (kept == b"half a translation\n") if locked else (kept is None), f"{case}: left as {kept!r}"

    # A real one: killed while it waits at a question near the end of a large source.
    work = f"{root}/killed"
    source = big_source(200000)
    write(f"{work}/song.tex", source + FAULTY)
    waiting, screen = start_at_question(korvelt, ["-o", "out.tex", "song.tex"], work)
    waiting.kill()
    answer(waiting, screen, b"")
    found = leftovers(work)
    yield b"Ziffer:" in screen and found, f"killed run: no question or no temporary file: {screen[-200:]!r}, {found}"
    write(f"{work}/song.tex", source)
    r = run(korvelt, QUIET + ["-o", "out.tex", "song.tex"], work, timeout=60)
    yield r.returncode == 0, f"after the killed run: exit {r.returncode}: {r.stdout[-300:]!r}"
    yield read(f"{work}/out.tex") == translation_of(korvelt, root, source), "after the killed run: out.tex is wrong"
    yield listing(work) == ["out.tex", "song.tex"], f"after the killed run: files {listing(work)}"


def run_waiting_at_its_last_question(korvelt, root):
    """A run whose translation, closed and on the disk beside the target,
    waits for the answer to its last question still owns it while another
    run for the same target comes and goes."""
    write(f"{root}/song.ktx", FAULTY)
    write(f"{root}/other.ktx", SOURCE)
    waiting, screen = start_at_question(korvelt, ["-o", "out.tex", "song.ktx"], root)
    waiting.stdin.write(b"\n")
    waiting.stdin.flush()
    screen = wait_for(waiting, screen, LAST_QUESTION)
    if LAST_QUESTION not in screen:
        waiting.kill()
        answer(waiting, screen, b"")
        yield False, f"the run did not come to its last question: {screen[-300:]!r}"
        return
    between = run(korvelt, QUIET + ["-o", "out.tex", "other.ktx"], root)
    yield between.returncode == 0, f"second run: exit {between.returncode}: {between.stdout[-300:]!r}"
    code, screen = answer(waiting, screen, b"j\n")
    yield code == 1, f"waiting run: exit {code}: {screen[-300:]!r}"
    yield (read(f"{root}/out.tex") or b"").startswith(b" %%% This is KORVELT Version 11.XI.'94, transcribing SONG\n"), \
        "out.tex is not the waiting run's translation"
    yield leftovers(root) == [], f"left behind: {leftovers(root)}"


def target_swapped_while_the_run_waits(korvelt, root):
    """A FIFO target that is replaced by a link to a file while the run
    waits at its last question: the file the link leads to is never written."""
    write(f"{root}/song.ktx", FAULTY)
    write(f"{root}/victim", b"VICTIM\n")
    os.mkfifo(f"{root}/out.fifo")
    waiting, screen = start_at_question(korvelt, ["-o", "out.fifo", "song.ktx"], root)
    waiting.stdin.write(b"\n")
    waiting.stdin.flush()
    screen = wait_for(waiting, screen, LAST_QUESTION)
    os.unlink(f"{root}/out.fifo")
    os.symlink("victim", f"{root}/out.fifo")
    code, screen = answer(waiting, screen, b"j\nk\n")
    yield code == 222, f"exit {code}, expected 222: {screen[-300:]!r}"
    yield read(f"{root}/victim") == b"VICTIM\n", "the file behind the new link was written"


def names_under_proc(korvelt, root):
    """A path through /proc that is no descriptor's name is an ordinary
    file: replaced, not appended to."""
    write(f"{root}/song.ktx", SOURCE)
    write(f"{root}/out.tex", b"OLD\n")
    r = run(korvelt, QUIET + ["-o", "/proc/self/cwd/out.tex", "song.ktx"], root)
    yield r.returncode == 0, f"exit {r.returncode}: {r.stdout[-300:]!r}"
    yield (read(f"{root}/out.tex") or b"").startswith(b" %%% This is KORVELT"), "out.tex was appended to"


def screen_gone_before_the_end(korvelt, root):
    """A small source, translated before any screen text was written out:
    a screen that nobody reads any more stops the run before it renames."""
    write(f"{root}/song.tex", SOURCE)
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        proc = subprocess.Popen([korvelt] + QUIET + ["song"], cwd=root, stdin=subprocess.DEVNULL, stdout=write_end,
                                stderr=subprocess.DEVNULL, env=ENV)
    finally:
        os.close(write_end)
    code = proc.wait(timeout=20)
    yield code == -signal.SIGPIPE, f"status {code}, expected death by SIGPIPE"
    yield listing(root) == ["song.log", "song.tex"], f"files: {listing(root)}"
    yield read(f"{root}/song.tex") == SOURCE, "the source changed"


def standard_output(korvelt, root):
    """-o - writes the translation only at a successful end and refuses a
    closed standard output before it makes anything."""
    write(f"{root}/faulty/song.ktx", FAULTY)
    r = run(korvelt, QUIET + ["-o", "-", "song.ktx"], f"{root}/faulty")
    yield (r.returncode, r.stdout) == (2, b""), f"faulty: exit {r.returncode}, standard output {r.stdout[:200]!r}"

    # Without a usable temporary folder the translation waits in the current one.
    write(f"{root}/tmpdir/song.ktx", SOURCE)
    r = subprocess.run([korvelt] + QUIET + ["-o", "-", "song.ktx"], cwd=f"{root}/tmpdir", stdin=subprocess.DEVNULL,
                       capture_output=True, env=dict(ENV, TMPDIR=f"{root}/missing"), timeout=20)
    yield r.returncode == 0 and r.stdout.startswith(b" %%% This is KORVELT"), \
        f"TMPDIR missing: exit {r.returncode}: {r.stderr[-300:]!r}"

    write(f"{root}/song.ktx", SOURCE)
    # exec keeps the shell's closed descriptor 1 closed for korvelt.
    r = subprocess.run(["bash", "-c", 'exec "$0" -interaction=nonstopmode -o - song.ktx >&-', korvelt], cwd=root,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=ENV,
                       timeout=20)
    yield r.returncode == 5, f"closed: exit {r.returncode}, expected 5"
    yield b"Die Standardausgabe ist geschlossen" in r.stderr, f"closed: no message: {r.stderr[-300:]!r}"
    yield listing(root) == ["faulty", "song.ktx", "tmpdir"], f"closed: files made: {listing(root)}"


# Spawned from a fresh interpreter: a child's peak memory counts the memory of
# the process it was forked from, and this one has held large sources by now.
MEASURE = """
import os, sys
null = [(os.POSIX_SPAWN_OPEN, fd, "/dev/null", os.O_RDWR, 0) for fd in (0, 1, 2)]
pid = os.posix_spawn(sys.argv[1], sys.argv[1:], {"LC_ALL": "C.UTF-8"}, file_actions=null)
_, status, usage = os.wait4(pid, 0)
print(os.waitstatus_to_exitcode(status), usage.ru_maxrss)
"""


def memory_of_standard_output(korvelt, root):
    """A ~9 MB source gives ~34 MB of translation on standard output; the
    run's peak memory must not grow with it."""
    write(f"{root}/big.ktx", b"Text\n!!\n" + b"cdefgahc\n" * 1000000 + b"!!\n")
    r = subprocess.run([sys.executable, "-I", "-S", "-c", MEASURE, korvelt] + QUIET + ["-o", "-", "big.ktx"],
                       cwd=root, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    if r.returncode != 0:
        yield False, f"the measurement failed: {r.stderr[-300:]!r}"
        return
    code, peak_kb = (int(word) for word in r.stdout.split())
    yield code == 0, f"exit {code}"
    yield peak_kb < 20 * 1024, f"peak memory {peak_kb} KB"


def reader_goes_away(korvelt, root):
    """A closed pipe, on the translation of -o - or on the screen, ends the
    run by SIGPIPE as it ends cat: no fault report, nothing renamed, no half
    translation."""
    source = big_source()
    # With -o - the pipe carries the translation, in normal mode the screen.
    for args in (["-o", "-", "big.tex"], ["big"]):
        case = " ".join(args)
        work = tempfile.mkdtemp(dir=root)
        write(f"{work}/big.tex", source)
        # Standard error in a file: a pipe nobody reads would block the screen of -o -.
        with tempfile.TemporaryFile() as error_file:
            proc = subprocess.Popen([korvelt] + QUIET + args, cwd=work, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=error_file, env=ENV)
            ready, _, _ = select.select([proc.stdout], [], [], 30)
            first = proc.stdout.read(10) if ready else b""
            proc.stdout.close()
            try:
                code = proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                code = None
            error_file.seek(0)
            errors = error_file.read()
        yield first != b"" and code == -signal.SIGPIPE, f"{case}: status {code}, expected death by SIGPIPE"
        yield b"Programmabbruch" not in errors and b"Disk voll" not in errors, f"{case}: reported {errors[-300:]!r}"
        yield read(f"{work}/big.tex") == source, f"{case}: the source changed"
        yield not os.path.exists(f"{work}/big.teo"), f"{case}: the source was renamed"
        yield not os.path.exists(f"{work}/big.tem"), f"{case}: the half translation was left"


def replace_file(path, data):
    """As most editors save: a new file renamed over the old name."""
    write(path + ".new", data)
    os.replace(path + ".new", path)


def rewrite_in_place(path, data):
    """As an editor that writes into the same file."""
    with open(path, "r+b") as f:
        f.truncate()
        f.write(data)


def source_changed_during_the_run(korvelt, root):
    """The source saved anew while the run waits at its question: nothing is
    renamed or replaced, and the screen says why."""
    for args in (["song"], ["-o", "out.tex", "song.tex"]):
        for save in (replace_file, rewrite_in_place):
            case = f"{' '.join(args)}, {save.__name__}"
            work = tempfile.mkdtemp(dir=root)
            write(f"{work}/song.tex", FAULTY)
            write(f"{work}/out.tex", b"old\n")
            proc, screen = start_at_question(korvelt, args, work)
            save(f"{work}/song.tex", CHANGED)
            code, screen = answer(proc, screen, b"\nj\n")
            yield code == 2, f"{case}: exit {code}, expected 2: {screen[-300:]!r}"
            yield "wurde während des Laufs verändert".encode() in screen, f"{case}: no message: {screen[-300:]!r}"
            yield read(f"{work}/song.tex") == CHANGED, f"{case}: song.tex is not the changed source"
            yield not os.path.exists(f"{work}/song.teo"), f"{case}: the source was renamed"
            yield read(f"{work}/out.tex") == b"old\n", f"{case}: out.tex changed"
            if args == ["song"]:
                yield is_translation(f"{work}/song.tem"), f"{case}: the translation is not kept as song.tem"


CASES = [links_at_derived_names, files_at_the_translation_name, target_through_links_keeps_its_mode,
         targets_that_are_no_regular_files, targets_the_user_may_not_write, logs_of_output_runs,
         output_runs_at_the_same_time, locks_held_by_another_process, leftovers_of_killed_runs, standard_output,
         memory_of_standard_output, reader_goes_away, source_changed_during_the_run, run_waiting_at_its_last_question,
         target_swapped_while_the_run_waits, names_under_proc, screen_gone_before_the_end]


def main():
    return main_of(CASES, memory_of_standard_output, "whose shadow memory outweighs the program")


if __name__ == "__main__":
    sys.exit(main())
