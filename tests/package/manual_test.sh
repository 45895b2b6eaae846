#!/usr/bin/env bash
# The manual pages, English and Brazilian Portuguese, as the source tree holds them and the
# build installs them: groff and mandoc find nothing to warn about, each title line carries
# the project's version (the one of the project() line, which a page cannot take by itself),
# and each covers what an operator looks it up for: how to read converte.txt on Linux, every
# reason word of divergencias.csv (divergence_texts.h), a nightly report kept per night. The
# English page's FILES section and the files --help lists are the same files, and the
# Portuguese page names the same files.
set -euo pipefail

source_dir=${CAMPOFIX_SOURCE_DIR:?}
version=${CAMPOFIX_VERSION:?}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The rendered text of page $1 without its overstrikes.
rendered() { mandoc -T utf8 "$1" | sed 's/.\x08//g'; }

# Page $1: lint, version, sections $2 (one a line) and topics $3 (one a line).
check_page() {
  local page=$1 text flat
  mandoc -T lint -W warning "$page" || fail "mandoc finds faults in $page"
  warnings=$(groff -k -ww -z -man "$page" 2>&1)
  [[ -z $warnings ]] || fail "groff warns on $page: $warnings"
  grep -q "^\.TH CAMPOFIX 1 .*\"campofix $version\"" "$page" ||
    fail "the title line of $page is not of version $version: $(grep '^\.TH' "$page")"
  text=$(rendered "$page")
  flat=$(tr '\n' ' ' <<<"$text" | tr -s ' ')
  while IFS= read -r section; do
    grep -q "^$section" <<<"$text" || fail "$page has no section $section"
  done <<<"$2"
  while IFS= read -r topic; do
    grep -qF -- "$topic" <<<"$flat" || fail "$page does not say: $topic"
  done <<<"$3"
}

reasons=$(grep -o 'kReason[A-Za-z]* = "[a-z]*"' "$source_dir/src/driver/divergence_texts.h" |
  sed 's/.*"\(.*\)"/\1/')
[[ $(wc -l <<<"$reasons") -ge 6 ]] || fail "the reason words are not where the test looks: $reasons"
shared="iconv -f CP850 converte.txt
\$(date +%F).json
--json > \"\$report\"
--check
--first N
--last M
Empresa Inicial
Ctrl+W
PgUp, PgDn
converte.txt
firmaN/ok/
~campofix-*
error.log
$reasons"

english=$source_dir/doc/campofix.1
check_page "$english" "NAME
SYNOPSIS
DESCRIPTION
OPTIONS
FILES
EXIT STATUS
NOTES
EXAMPLES" "$shared
opens no index file
first copy that is not empty
replaces the run log of the night that repaired something"

portuguese=$source_dir/doc/campofix.pt_BR.1
head -1 "$portuguese" | grep -qF 'coding: UTF-8' || fail "the Portuguese page does not say its encoding"
check_page "$portuguese" "NOME
SINOPSE
DESCRIÇÃO
OPÇÕES
ARQUIVOS
CÓDIGO DE SAÍDA
OBSERVAÇÕES
EXEMPLOS" "$shared
não abre nenhum arquivo de índice
primeira cópia que não está em branco
substitui o relatório da noite que consertou alguma coisa"

# The files the program writes, as FILES names them; --help writes firma<N>/ for firmaN/ and
# names the temporary files ~campofix-* alone.
files_of() { sed -n "/^$2/,/^[A-Z]/p" <<<"$(rendered "$1")" | grep -E '^ {7}[^ ]' | sed -E 's/^ +//; s/ .*//'; }
files=$(files_of "$english" FILES)
for file in converte.txt divergencias.csv firmaN/ok/ "firmaN/~campofix-*" error.log; do
  grep -qxF -- "$file" <<<"$files" || fail "FILES does not name $file: $files"
done
[[ $(files_of "$portuguese" ARQUIVOS) == "$files" ]] ||
  fail "ARQUIVOS names other files than FILES: $(files_of "$portuguese" ARQUIVOS)"
help=$("${CAMPOFIX_BIN:?}" --help | sed -n '/^Arquivos/,/^$/p' | grep -E '^  [^ ]' |
  sed -E 's/^ +//; s/ .*//; s/<N>/N/; s|^~|firmaN/~|')
while IFS= read -r file; do
  grep -qxF -- "$file" <<<"$help" || fail "--help does not list $file among the files it writes: $help"
done <<<"$files"
echo "manual_test: ok"
