#!/usr/bin/env python3
"""Runs one golden case against the real executable.

A case is a folder:
  files/     the tree the run starts with (copied into a fresh temporary directory)
  args       the command-line parameters, one per line (default: the single parameter "song")
  cwd        optional: the subdirectory of the temporary directory to run in
  env        optional: KEY=VALUE lines for the environment
  keys       optional: what is typed, one answer per line (default: no input at all)
  expected/  the whole tree after the run, byte for byte
  screen     optional: the expected screen text (UTF-8)
  exit       the expected exit code

In expected files, env and screen, @dir@ stands for the temporary directory,
@DIR@ for the same in upper case, and @KORVELT@ for the executable's path.
Exits non-zero and shows a diff on any difference. With --record it writes
the run's results into the case instead, to be read through before committing.
"""
import difflib
import os
import shutil
import subprocess
import sys
import tempfile


def read_tree(root):
    tree = {}
    for base, _dirs, names in os.walk(root):
        for name in names:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                tree[os.path.relpath(path, root)] = f.read()
    return tree


def show(data):
    return data.decode("cp437").splitlines(keepends=True)


def tree_differences(first, second, names, diff):
    """Each file that is in only one of two trees, and each that differs with
    diff(path, first bytes, second bytes); names says which tree is which."""
    found = []
    for path in sorted(set(first) | set(second)):
        if path not in second:
            found.append(f"{path}: only in the {names[0]} files")
        elif path not in first:
            found.append(f"{path}: only in the {names[1]} files")
        elif first[path] != second[path]:
            found.append(f"{path} differs:\n" + diff(path, first[path], second[path]))
    return found


def hide(data, subst):
    """Puts the placeholders back in place of the run's own paths."""
    for key, value in reversed(subst):
        data = data.replace(value, key)
    return data


def record(case, tmp, run, subst):
    expected = os.path.join(case, "expected")
    shutil.rmtree(expected, ignore_errors=True)
    os.makedirs(expected)
    for path, data in read_tree(tmp).items():
        os.makedirs(os.path.dirname(os.path.join(expected, path)), exist_ok=True)
        with open(os.path.join(expected, path), "wb") as f:
            f.write(hide(data, subst))
    with open(os.path.join(case, "screen"), "wb") as f:
        f.write(hide(run.stdout, subst))
    with open(os.path.join(case, "exit"), "w") as f:
        f.write(f"{run.returncode}\n")


def substitutions(korvelt, tmp):
    """The placeholders of expected files, env and screen, with their values."""
    return [(b"@KORVELT@", korvelt.encode()), (b"@dir@", tmp.encode()),
            (b"@DIR@", tmp.upper().encode())]


def expand(data, subst):
    for key, value in subst:
        data = data.replace(key, value)
    return data


def case_file(case, file_name, default=None):
    path = os.path.join(case, file_name)
    if not os.path.exists(path):
        return default
    with open(path, "rb") as f:
        return f.read()


def prepare(case, korvelt, tmp):
    """Lays out the case's files in tmp; returns what to run korvelt with:
    (parameters, working directory, environment, standard input)."""
    if os.path.isdir(os.path.join(case, "files")):
        shutil.copytree(os.path.join(case, "files"), tmp, dirs_exist_ok=True)
    args_text = case_file(case, "args")
    args = args_text.decode().splitlines() if args_text is not None else ["song"]
    cwd = os.path.join(tmp, (case_file(case, "cwd", b".").decode().strip()))
    os.makedirs(cwd, exist_ok=True)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8"}
    for line in expand(case_file(case, "env", b""), substitutions(korvelt, tmp)).decode().splitlines():
        if line.strip():
            key, value = line.split("=", 1)
            env[key] = value
    return args, cwd, env, case_file(case, "keys", b"")


def main():
    recording = "--record" in sys.argv
    argv = [a for a in sys.argv if a != "--record"]
    korvelt, case = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    name = os.path.basename(case)

    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        tmp = os.path.realpath(tmp)
        subst = substitutions(korvelt, tmp)
        args, cwd, env, keys = prepare(case, korvelt, tmp)
        try:
            run = subprocess.run([korvelt] + args, cwd=cwd, env=env, capture_output=True,
                                 input=keys, timeout=30)
        except subprocess.TimeoutExpired:
            print(f"{name}: the run did not end within 30 seconds")
            return 1

        if recording:
            record(case, tmp, run, subst)
            return 0

        expected_exit = int(case_file(case, "exit").decode().strip())
        if run.returncode != expected_exit:
            failures.append(f"exit code {run.returncode}, expected {expected_exit}")

        expected_screen = case_file(case, "screen")
        if expected_screen is not None:
            expected_screen = expand(expected_screen, subst).decode("utf-8")
            actual_screen = run.stdout.decode("utf-8", errors="replace")
            if actual_screen != expected_screen:
                diff = difflib.unified_diff(expected_screen.splitlines(keepends=True),
                                            actual_screen.splitlines(keepends=True),
                                            "expected screen", "actual screen")
                failures.append("screen differs:\n" + "".join(diff))

        expected_tree = {path: expand(data, subst) for path, data in
                         read_tree(os.path.join(case, "expected")).items()}
        actual_tree = read_tree(tmp)
        failures += tree_differences(expected_tree, actual_tree, ("expected", "actual"),
                                     lambda what, first, second: "".join(difflib.unified_diff(
                                         show(first), show(second), f"expected {what}", f"actual {what}")))

        if failures and os.environ.get("GOLDEN_KEEP"):
            keep = os.path.join(os.environ["GOLDEN_KEEP"], name)
            shutil.rmtree(keep, ignore_errors=True)
            shutil.copytree(tmp, keep)
            with open(os.path.join(keep, ".screen"), "wb") as f:
                f.write(run.stdout)

    for failure in failures:
        print(f"{name}: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
