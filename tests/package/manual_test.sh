#!/usr/bin/env bash
# The manual page as the source tree holds it and the build installs it: groff and mandoc
# find nothing to warn about, its title line carries the project's version (the one of the
# project() line, which the page cannot take by itself), and it covers what an operator looks
# it up for; its FILES section and the files --help lists are the same files.
set -euo pipefail

page=${CAMPOFIX_SOURCE_DIR:?}/doc/campofix.1
version=${CAMPOFIX_VERSION:?}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mandoc -T lint -W warning "$page" || fail "mandoc finds faults in the manual page"
warnings=$(groff -ww -z -man "$page" 2>&1)
[[ -z $warnings ]] || fail "groff warns: $warnings"
grep -q "^\.TH CAMPOFIX 1 .*\"campofix $version\"" "$page" ||
  fail "the title line is not of version $version: $(grep '^\.TH' "$page")"
# The rendered text without its overstrikes; `flat` with the line ends undone.
text=$(mandoc -T utf8 "$page" | sed 's/.\x08//g')
flat=$(tr '\n' ' ' <<<"$text" | tr -s ' ')
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" NOTES EXAMPLES; do
  grep -q "^$section" <<<"$text" || fail "no section $section"
done
for topic in "Empresa Inicial" "Ctrl+W" "PgUp, PgDn" "--check" "--first N" "--last M" \
  "converte.txt" "firmaN/ok/" "~campofix-*" "error.log" "opens no index file" \
  "first copy that is not empty"; do
  grep -qF -- "$topic" <<<"$flat" || fail "the page does not say: $topic"
done

# The files the program writes, as FILES names them; --help writes firma<N>/ for firmaN/ and
# names the temporary files ~campofix-* alone.
files=$(sed -n '/^FILES/,/^[A-Z]/p' <<<"$text" | grep -E '^ {7}[^ ]' | sed -E 's/^ +//; s/ .*//')
for file in converte.txt divergencias.csv firmaN/ok/ "firmaN/~campofix-*" error.log; do
  grep -qxF -- "$file" <<<"$files" || fail "FILES does not name $file: $files"
done
help=$("${CAMPOFIX_BIN:?}" --help | sed -n '/^Arquivos/,/^$/p' | grep -E '^  [^ ]' |
  sed -E 's/^ +//; s/ .*//; s/<N>/N/; s|^~|firmaN/~|')
while IFS= read -r file; do
  grep -qxF -- "$file" <<<"$help" || fail "--help does not list $file among the files it writes: $help"
done <<<"$files"
echo "manual_test: ok"
