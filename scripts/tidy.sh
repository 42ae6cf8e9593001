#!/usr/bin/env bash
# Runs clang-tidy's bug-prone checks over the program's sources; fails on any finding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" -DKORVELT_TESTS=ON >/dev/null
find "$root/src" -name '*.cpp' -print0 | xargs -0 -n 4 -P "$(nproc)" clang-tidy -p "$root/build" --quiet 2> >(grep -v "warnings generated" >&2)

# Texts with characters beyond ASCII must be written as code page 437 (the _cp suffix).
python3 "$root/scripts/check_cp437.py" "$root/src"
