#!/usr/bin/env bash
# Builds the fuzz target (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs it for the given number of seconds (default 600), seeded with the
# sources of the golden cases and the example and with long generated
# sources of many CR LF, LF and mixed lines. Inputs may be up to 64 KB
# long from the first minute on (no slow growth of the length limit), so that
# long sources of many lines are fuzzed too. Any input that crashes, trips a
# sanitizer, leaks, hangs or reaches the internal consistency stop is kept in
# fuzz/findings/ and the script fails; scripts/fuzz_to_golden.py turns it into
# a golden case once it is fixed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DKORVELT_FUZZ=ON -DKORVELT_SANITIZE=ON -DKORVELT_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target translate_fuzzer >/dev/null

corpus="$build/corpus"
findings="$root/fuzz/findings"
mkdir -p "$corpus" "$findings"
# An input is three choice bytes, then the source (fuzz/translate_fuzzer.cpp
# tells every bit):
#   byte 0  the keys typed (a seed for the answers)
#   byte 1  the modes: bits 0-2 -interaction= (0 none, 1 errorstopmode,
#           2 scrollmode, 3 batchmode, 4 nonstopmode), bit 3 -halt-on-error,
#           bit 4 -file-line-error, bits 5-6 -encoding= (0 none, 1 utf8, 2 cp437)
#   byte 2  the files: bits 0-1 the output (0 none, 1 -o out.tex, 2 -o -,
#           3 -o song.tex), bits 2-3 the batch file (0 none, 1 !undo.bat,
#           2 !undo.sh, 3 !), bit 4 the real file system in a fresh folder
#           under /tmp instead of the one in memory
# seed NAME KEYS MODES FILES writes standard input as a seed behind those bytes.
seed() {
  local bytes
  bytes=$(printf '\\x%02x' "$2" "$3" "$4")
  { printf "$bytes"; cat; } > "$corpus/seed-$1"
}
# Each source of a golden case and the example twice: as a plain run with no
# option, and with options and modes that change from source to source.
i=0
while IFS= read -r -d "" source; do
  seed "$i" $((i % 256)) 0 0 < "$source"
  seed "$i-options" $(((i * 7 + 3) % 256)) $((i * 37 % 128)) $((i * 5 % 32)) < "$source"
  i=$((i + 1))
done < <(find "$root"/tests/golden/*/files "$root"/examples/song.tex -type f -print0 | sort -z)

# Long sources of many lines before a music passage, for the way the reader
# copies whole lines of text: COUNT lines of LENGTH characters (0: lengths
# that vary from 0 to 82), ending in ENDS (crlf, lf, or mixed: CR LF, LF, and
# LF after a lone CR inside the line), then the passage with MUSIC.
lines() {
  music="$4" awk -v count="$1" -v length_="$2" -v ends="$3" 'BEGIN {
    letters = "abcdefghijklmnopqrstuvwxyz 0123456789"
    for (i = 0; i < count; i++) {
      n = length_ > 0 ? length_ : (i * 37) % 83
      text = ""
      for (j = 0; j < n; j++) text = text substr(letters, (i + j) % 37 + 1, 1)
      kind = ends == "mixed" ? i % 3 : (ends == "crlf" ? 0 : 1)
      if (kind == 2 && n > 1) text = substr(text, 1, int(n / 2)) "\r" substr(text, int(n / 2) + 2)
      printf "%s%s", text, kind == 0 ? "\r\n" : "\n"
    }
    printf "!!\r\n%s\r\n!!\r\ntext after\r\n", ENVIRON["music"]
  }'
}
clean="4 c d e f *"
faulty='4 c d \foo e'
lines 300 1 crlf "$clean" | seed long-crlf-equal-300 1 4 0
lines 3000 1 crlf "$clean" | seed long-crlf-equal-3000 2 0 0
lines 240 2 crlf "$clean" | seed long-crlf-equal-240 3 0 0
lines 2500 20 crlf "$faulty" | seed long-crlf-equal-2500-fault 4 20 0
lines 700 82 crlf "$clean" | seed long-crlf-82 5 0 1
lines 740 81 crlf "$clean" | seed long-crlf-81 6 3 0
lines 1500 0 crlf "$faulty" | seed long-crlf-varying 7 19 2
lines 1500 0 mixed "$clean" | seed long-mixed 8 4 4
lines 1500 0 lf "$faulty" | seed long-lf-varying 9 1 8
lines 3000 1 crlf "$faulty" | seed long-crlf-equal-real-files 10 0 21

export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
"$build/translate_fuzzer" "$corpus" -max_total_time="$seconds" -max_len=65536 -len_control=0 -timeout=10 \
  -artifact_prefix="$findings/" -print_final_stats=1 2>"$build/fuzz.log" || status=$?
grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/fuzz.log" || true
if [ "$status" -ne 0 ]; then
  grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$build/fuzz.log" | head -20 >&2
  echo "fuzz: a finding was kept in $findings (full log: $build/fuzz.log)" >&2
  exit 1
fi
echo "fuzz: no finding in $seconds seconds"
