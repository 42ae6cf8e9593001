# Checks that the install test and the package test both make, on whichever
# korvelt and manual page they installed. Sourced; the caller defines fail.

# korvelt with no argument at all looks for the empty name and gives up.
check_no_argument() {
  local status=0
  korvelt </dev/null >screen.txt 2>&1 || status=$?
  [ "$status" -eq 5 ] || fail "korvelt without an argument ended with $status, not 5"
  grep -q '^Die Datei "" ist weder im aktuellen Verzeichnis,' screen.txt || fail "no not-found message without an argument"
}

# The page as man shows it in LOCALE, with the arguments after it, renders
# without a groff warning and holds every section.
check_page() {
  local locale=$1 heading
  shift
  LC_ALL=$locale MANWIDTH=80 man --warnings "$@" >page.txt 2>warnings.txt
  [ ! -s warnings.txt ] || { cat warnings.txt >&2; fail "man $* warns in the locale $locale"; }
  for heading in BEZEICHNUNG BESCHREIBUNG OPTIONEN NOTATION EXIT-STATUS DATEIEN UMGEBUNG BEISPIELE; do
    grep -q "^$heading" page.txt || fail "man $* in the locale $locale shows no section $heading"
  done
  if [ "$locale" = C.UTF-8 ]; then
    grep -q '^ÜBERSICHT' page.txt || fail "the umlauts of man $* do not render in UTF-8"
  fi
}
