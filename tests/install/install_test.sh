#!/usr/bin/env bash
# Installs a build into a temporary prefix and uses it as a user would: the
# program from the PATH on the shipped example, the manual page with man.
#   install_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -euo pipefail
cmake=$1 build=$(cd "$2" && pwd) source=$(cd "$3" && pwd)
fail() { echo "install test: $*" >&2; exit 1; }
. "$(dirname "$0")/checks.sh"
command -v man >/dev/null || fail "man is not installed (Debian: man-db)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/korvelt" ] || fail "no executable bin/korvelt below the prefix"
page="$prefix/share/man/man1/korvelt.1"
[ -f "$page" ] || fail "no manual page share/man/man1/korvelt.1 below the prefix"
export PATH="$prefix/bin:$PATH"

# The example, run in a scratch folder: renamed to song.teo, translated as song.tex.
mkdir "$work/scratch" && cd "$work/scratch"
cp "$source/examples/song.tex" .
status=0
korvelt song </dev/null >screen.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat screen.txt >&2; fail "korvelt song ended with $status, not 0"; }
cmp -s song.teo "$source/examples/song.tex" || fail "song.teo is not the source unchanged"
head -c 28 song.tex | grep -qx " %%% This is KORVELT Version" || fail "song.tex is not the translation"
grep -q '\\beginsong' song.tex || fail "song.tex holds no translated music"
leftover=$(ls | grep -v -x -e screen.txt -e song.teo -e song.tex || true)
[ -z "$leftover" ] || fail "files left beside the translation: $leftover"

check_no_argument
# The page renders on a UTF-8 and on a plain ASCII terminal, and man finds it
# by name below the prefix.
for locale in C.UTF-8 C; do
  check_page "$locale" -l "$page"
done
[ "$(MANPATH="$prefix/share/man" man -w korvelt)" = "$page" ] || fail "man korvelt does not find the installed page"
echo "install test: passed"
