#!/usr/bin/env bash
# Builds korvelt and runs it on the shipped example score in a scratch copy
# (the job renames its source), then shows the translation.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build-example" -DCMAKE_BUILD_TYPE=Release -DKORVELT_TESTS=OFF >/dev/null
cmake --build "$root/build-example" -j "$(nproc)" --target korvelt >/dev/null
scratch="$root/scratch"
rm -rf "$scratch" && mkdir -p "$scratch"
cp "$root/examples/song.tex" "$scratch/"
cd "$scratch"
status=0
"$root/build-example/korvelt" song </dev/null || status=$?
echo "--- exit code $status; files in $scratch: $(ls | tr '\n' ' ')"
echo "--- the translation, song.tex:"
out=song.tex; [ -f "$out" ] || out=song.tem
iconv -f CP437 -t UTF-8 "$out" 2>/dev/null || cat "$out"
exit "$status"
