// The texts of the command line: usage errors, help and version, code page 850 bytes
// (converted to UTF-8 on their way to stdout or stderr).
#pragma once

#include <string_view>

namespace campofix::driver::options_texts {

inline constexpr std::string_view kProgram = "campofix";
// Ends in a colon and a space because the quoted word is appended directly: --chec gives this text
// followed by '--chec'. The "o" after \xC6 is no hex digit, so the escape ends there and the
// literal needs no break.
inline constexpr std::string_view kUnknownOption = "op\x87\xC6o desconhecida: ";  // + 'word'
inline constexpr std::string_view kStrayArgument = "argumento inesperado: ";      // + 'word'
// Followed by the whole word as typed, value included, as in '--check=yes' or '-h=foo'.
inline constexpr std::string_view kNoValueAllowed = "a op\x87\xC6o n\xC6o aceita valor: ";
// Followed by the option alone, for an option that needs a value but is the last word. An option
// with an empty value, --first=, gets kBadCompany with '' instead.
inline constexpr std::string_view kValueMissing = "falta o valor da op\x87\xC6o: ";
// The limits are part of the text, and kHelp repeats them beside --first and --last. If the
// accepted range changes, all of these have to change with it.
inline constexpr std::string_view kBadCompany = "n\xA3mero de empresa inv\xA0lido (1 a 999): ";
// These limits too are written out by hand; the tests expect 256 to pass and 257 to be refused
// with this text.
inline constexpr std::string_view kBadJobs = "n\xA3mero de tarefas inv\xA0lido (1 a 256): ";
// Despite the name, this covers all three commands. It answers --first or --json given without any
// of them.
inline constexpr std::string_view kOnlyWithCheck =
    "s\xA2 vale com --check, --repair ou --restore: ";
// Answers --yes without a command, and also --yes beside --check or --restore.
inline constexpr std::string_view kOnlyWithRepair = "s\xA2 vale com --repair: ";
inline constexpr std::string_view kOnlyWithRestore = "s\xA2 vale com --restore: ";
// Followed by the command that came second: --repair --check names '--check', and --restore
// --repair names '--repair'.
inline constexpr std::string_view kOneCommand =
    "--check, --repair e --restore n\xC6o v\xC6o juntos: ";
// A complete sentence, with no word to follow. It also serves when only one of the two bounds is
// given, as in --repair --first 2 --yes.
inline constexpr std::string_view kRepairNeedsRange =
    "--repair precisa das empresas a reparar: --first N --last M";
inline constexpr std::string_view kRestoreNeedsRange =
    "--restore precisa das empresas a restaurar: --first N --last M";
// Appended to kRepairNeedsRange when --yes is missing too, so that one message names everything
// lacking. The leading space separates the two.
inline constexpr std::string_view kAndYes = " e --yes";
// For a repair whose range or tables are in order and which lacks only --yes. The break after \x87
// keeps the following "a" from being read as a further hex digit of the escape.
inline constexpr std::string_view kRepairNeedsYes =
    "--repair altera as tabelas e s\xA2 come\x87"
    "a com --yes (veja antes o que faria: --check)";
// Names the table and not the bound, whichever of the two was typed first.
inline constexpr std::string_view kTableWithRange =
    "uma tabela nomeada n\xC6o vai com --first nem --last: ";  // + 'path'
// Followed by both values with the last company first: --first 7 --last 3 gives '3' < '7', so the
// comparison reads as true.
inline constexpr std::string_view kLastBelowFirst = "--last menor que --first: ";
// Broken after \xE4 because "e" is a hex digit as well.
inline constexpr std::string_view kTryHelp =
    "Experimente 'campofix --help' para mais informa\x87\xE4"
    "es.";

// One long literal made of adjacent pieces. Escapes are resolved before the pieces are joined, so
// a piece must end wherever an escape is followed by a to f or a digit, as in "sa\xA1" "da". In
// code page 850 each escape is one byte and one column, so alignment has to be counted on the
// resolved text and not on the source. The exit states 1, 4, 8 and 32 add up without ambiguity: 1
// and 8 give 9, and no sum of them is 2 or 3, which stand alone.
inline constexpr std::string_view kHelp =
    "Uso: campofix\n"
    "     campofix --check [--first N] [--last M] [--json]\n"
    "     campofix --check [--json] TABELA...\n"
    "     campofix --repair --first N --last M --yes [--json]\n"
    "     campofix --repair --yes [--json] TABELA...\n"
    "     campofix --restore --first N --last M [--dry-run] [--force] [--json]\n"
    "     campofix --restore [--dry-run] [--force] [--json] TABELA...\n"
    "     campofix --help | --version\n"
    "\n"
    "Repara as tabelas dBASE III PLUS cujos nomes de campo se repetem, nos diret\xA2rios\n"
    "de empresa firma<N>. Deve ser iniciado no diret\xA2rio que cont\x82m esses diret\xA2rios.\n"
    "Sem op\x87\xE4"
    "es, pede num terminal de tela cheia a primeira e a \xA3ltima empresa e\n"
    "a confirma\x87\xC6o; cada tabela \x82 copiada para firma<N>/ok/ antes de ser refeita\n"
    "com um campo por nome, e o relat\xA2rio da execu\x87\xC6o \x82 mostrado ao fim.\n"
    "\n"
    "Uma TABELA \x82 o caminho de um arquivo .DBF, no lugar de --first e --last, num\n"
    "diret\xA2rio de empresa ou em outro qualquer; o diret\xA2rio dela \x82 tratado como uma\n"
    "empresa (a c\xA2pia vai para o ok ao lado da tabela; converte.txt e\n"
    "divergencias.csv ficam no diret\xA2rio corrente). Um link, um diret\xA2rio, um caminho\n"
    "que n\xC6o existe, que n\xC6o \x82 .DBF ou uma c\xA2pia em ok \x82 recusado com uma linha.\n"
    "\n"
    "Op\x87\xE4"
    "es:\n"
    "  --check        examina as tabelas sem alterar nada e diz o que um reparo faria\n"
    "  --repair       o reparo das empresas N a M sem formul\xA0rio, visualizador nem\n"
    "                 terminal; cada alerta \x82 respondido com Default e fica no\n"
    "                 relat\xA2rio (sa\xA1"
    "da padr\xC6o); o progresso vai para a sa\xA1"
    "da de erro\n"
    "                 quando ela \x82 um terminal\n"
    "  --restore      p\xE4"
    "e de volta as c\xA2pias em firma<N>/ok/ das tabelas que o reparo\n"
    "                 refez, se cada tabela ainda \x82 o que o reparo fez da c\xA2pia\n"
    "  --dry-run      com --restore: diz o que faria e n\xC6o grava nada\n"
    "  --force        com --restore: p\xE4"
    "e de volta tamb\x82m as tabelas alteradas depois\n"
    "                 do reparo\n"
    "  --yes          com --repair: confirma o reparo (sem ele nada \x82 tocado)\n"
    "  --json         com --check, --repair, --restore: o relat\xA2rio como um documento\n"
    "                 JSON (UTF-8), descrito por campofix-report.schema.json\n"
    "  -j, --jobs N   quantas tarefas a convers\xC6o de uma tabela usa ao mesmo tempo,\n"
    "                 e com --check quantas empresas s\xC6o examinadas juntas\n"
    "                 (padr\xC6o: os n\xA3"
    "cleos que o processo pode usar, at\x82 4); com 1,\n"
    "                 uma etapa de cada vez\n"
    "  --first N      com --check, --repair, --restore: a primeira empresa (1 a 999)\n"
    "  --last M       com --check, --repair, --restore: a \xA3ltima empresa (1 a 999)\n"
    "  -h, --help     mostra esta ajuda e termina\n"
    "  -V, --version  mostra a vers\xC6o e termina\n"
    "\n"
    "Arquivos gravados pelo reparo, com ou sem --repair (--check n\xC6o grava nada):\n"
    "  converte.txt   o relat\xA2rio da execu\x87\xC6o, no diret\xA2rio corrente\n"
    "  divergencias.csv\n"
    "                 os valores que uma tabela refeita n\xC6o guardou tal como eram\n"
    "                 (CSV em UTF-8), no diret\xA2rio corrente\n"
    "  firma<N>/ok/   a c\xA2pia de cada tabela refeita e do seu arquivo .DBT; com\n"
    "                 --restore, a tabela que ele substituiu, como <nome>.refeita\n"
    "  ~campofix-*    nomes tempor\xA0rios nos diret\xA2rios de empresa, removidos ao fim\n"
    "  error.log      s\xA2 quando se escolhe Quit num alerta\n"
    "\n"
    "Estado de sa\xA1"
    "da (com --check, --repair e --restore, 1, 4, 8 e 32 somam-se como\n"
    "no fsck; 2 e 3 v\x88m sempre s\xA2s):\n"
    "   0  reparo terminado ou n\xC6o confirmado; --check, --repair: nada a reparar;\n"
    "      --restore: nada a restaurar\n"
    "   1  Quit num alerta; --check: h\xA0 tabelas com nomes de campo repetidos ou\n"
    "      cabe\x87"
    "alho a reparar; --repair: tabelas reconstru\xA1"
    "das ou com o\n"
    "      cabe\x87"
    "alho reparado; --restore: tabelas restauradas (com --dry-run: a\n"
    "      restaurar)\n"
    "   2  uso incorreto, sem terminal utiliz\xA0vel, ou outra execu\x87\xC6o neste diret\xA2rio\n"
    "   3  falha interna\n"
    "   4  --check: cabe\x87"
    "alho ou registros que s\xA2 uma pessoa pode reparar;\n"
    "      --repair: tabelas com nomes repetidos recusadas ou n\xC6o reconstru\xA1"
    "das, ou\n"
    "      deixadas com danos; --restore: tabelas recusadas (alteradas desde o\n"
    "      reparo) ou n\xC6o restauradas\n"
    "   8  --check, --repair, --restore: algo n\xC6o p\x93"
    "de ser examinado ou foi ignorado\n"
    "      (em uso, ileg\xA1vel, outra execu\x87\xC6o) ou nenhum diret\xA2rio de empresa\n"
    "      estava l\xA0; --repair: converte.txt ou divergencias.csv n\xC6o p\x93"
    "de ser\n"
    "      gravado inteiro\n"
    "  32  --repair, --restore: interrompido por um sinal antes da \xA3ltima empresa\n"
    "\n"
    "Os \xA1ndices da aplica\x87\xC6o n\xC6o s\xC6o refeitos: refa\x87"
    "a-os pela aplica\x87\xC6o depois\n"
    "de um reparo. Mais em campofix(1).\n";

}  // namespace campofix::driver::options_texts
