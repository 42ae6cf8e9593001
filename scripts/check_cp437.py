#!/usr/bin/env python3
"""Fails when a C++ string literal with characters beyond ASCII lacks the _cp
suffix: such texts must reach the files and the screen as code page 437."""
import pathlib
import re
import sys

# A run of adjacent string literals, the last of which may carry a suffix.
LITERAL = r'"(?:[^"\\\n]|\\.)*"'
RUN = re.compile(rf'{LITERAL}(?:\s*{LITERAL})*(_cp)?')
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)


def main(root):
    bad = []
    for path in sorted(pathlib.Path(root).rglob("*.[ch]*")):
        text = path.read_text(encoding="utf-8")
        code = COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group()), text)
        for match in RUN.finditer(code):
            if match.group(1) is None and any(ord(c) > 127 for c in match.group()):
                line = code.count("\n", 0, match.start()) + 1
                bad.append(f"{path}:{line}: text without _cp: {match.group()[:60]}")
    for entry in bad:
        print(entry, file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
