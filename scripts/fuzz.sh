#!/usr/bin/env bash
# Builds the fuzz target (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs it for the given number of seconds (default 600), seeded with the
# sources of the golden cases and the example. Inputs may be up to 64 KB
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
# The first byte of an input chooses the keys typed; the rest is the source.
i=0
while IFS= read -r -d "" source; do
  { printf "\\x$(printf %02x $((i % 256)))"; cat "$source"; } > "$corpus/seed-$i"
  i=$((i + 1))
done < <(find "$root"/tests/golden/*/files "$root"/examples/song.tex -type f -print0 | sort -z)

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
