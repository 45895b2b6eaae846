// The lines of the unattended repair (--repair --yes) on stdout and stderr, and those that every
// command without a terminal says alike (a stop, no company directory), code page 850 bytes
// (converted to UTF-8 on their way out).
#pragma once

#include <string_view>

namespace campofix::driver::unattended_texts {

inline constexpr std::string_view kRebuilt =
    "reconstru\xA1"
    "da";
inline constexpr std::string_view kRebuiltKeeping =
    "reconstru\xA1"
    "da, mantida a c\xA2pia id\x88ntica que j\xA0 existia";
// A table whose count or tail was mended (and one without repeated names that was not):
// kHeaderMended + what was changed, joined by ", " (kMendedCountFrom + the header's count +
// kMendedCountTo + the records; how many bytes + kMendedCutOne or kMendedCutMany;
// kMendedEndByte) + kMendedEnd, + kCutKept when bytes were cut.
inline constexpr std::string_view kHeaderMended =
    "cabe\x87"
    "alho reparado (";
inline constexpr std::string_view kMendedCountFrom = "contagem de ";
inline constexpr std::string_view kMendedCountTo = " para ";
inline constexpr std::string_view kMendedCutOne = " byte cortado";
inline constexpr std::string_view kMendedCutMany = " bytes cortados";
inline constexpr std::string_view kMendedEndByte = "byte de fim de arquivo gravado";
inline constexpr std::string_view kMendedEnd = ")";
inline constexpr std::string_view kCutKept =
    "; o que foi cortado est\xA0 em divergencias.csv e na c\xA2pia em ok";
// A table whose memo file or references were mended: kMemosMended + what was changed, joined by
// ", " (how many + kMendedReferenceOne or kMendedReferenceMany; kMendedNextFree + the header's
// next free block + kMendedCountTo + the one it gives now; kMendedMemoFile) + kMendedEnd,
// + kReferencesKept when references were set blank, + kMemoLostRestore when the memo file was
// made anew.
inline constexpr std::string_view kMemosMended = "memos reparados (";
inline constexpr std::string_view kMendedReferenceOne = " refer\x88ncia apagada";
inline constexpr std::string_view kMendedReferenceMany = " refer\x88ncias apagadas";
inline constexpr std::string_view kMendedNextFree = "pr\xA2ximo bloco livre de ";
inline constexpr std::string_view kMendedMemoFile = "arquivo de memos criado vazio";
inline constexpr std::string_view kReferencesKept =
    "; as refer\x88ncias apagadas est\xC6o em divergencias.csv e a tabela original em ok";
inline constexpr std::string_view kMemoLostRestore =
    "; recoloque o arquivo de memos perdido e restaure com --restore para ter tudo de volta";
inline constexpr std::string_view kMemosNotMended =
    "memos n\xC6o reparados, o motivo est\xA0 em converte.txt";
inline constexpr std::string_view kRefusedDamagedMemos = "recusada, memos danificados";
inline constexpr std::string_view kHeaderNotMended =
    "cabe\x87"
    "alho n\xC6o reparado, o motivo est\xA0 em converte.txt";
inline constexpr std::string_view kNotRebuilt =
    "n\xC6o reconstru\xA1"
    "da, o motivo est\xA0 em converte.txt";
inline constexpr std::string_view kRefusedBackupExists = "recusada, c\xA2pia j\xA0 existe em ok";
inline constexpr std::string_view kRefusedBackupLink =
    "recusada, o diret\xA2rio de c\xA2pias \x82 um link";
inline constexpr std::string_view kRefusedNotDirectory =
    "recusada, nome do diret\xA2rio de c\xA2pias ocupado por algo que n\xC6o \x82 diret\xA2rio";
inline constexpr std::string_view kRefusedMemoSpellings =
    "recusada, arquivo de memo em mai\xA3sculas e em min\xA3sculas";
inline constexpr std::string_view kRefusedTableSpellings =
    "recusada, tabela em mai\xA3sculas e em min\xA3sculas";
inline constexpr std::string_view kRefusedCopyNameTaken =
    "recusada, nome da c\xA2pia ocupado por um diret\xA2rio";
inline constexpr std::string_view kRefusedNameTaken =
    "recusada, nome de trabalho ocupado por algo que n\xC6o \x82 arquivo comum";
inline constexpr std::string_view kRefusedDamagedHeader =
    "recusada, cabe\x87"
    "alho danificado";
inline constexpr std::string_view kRefusedDamagedRecords = "recusada, registros danificados";
inline constexpr std::string_view kPassedInUse = "ignorada, em uso por outro programa";
inline constexpr std::string_view kPassedAlert = "ignorada, alerta: ";
inline constexpr std::string_view kCompanyPassedInUse = "ignorado, em uso por outra execu\x87\xC6o";
inline constexpr std::string_view kCompanyPassedLink = "ignorado, \x82 um link";
inline constexpr std::string_view kCompanyPassedNoAccess = "ignorado, sem permiss\xC6o de acesso";
inline constexpr std::string_view kCompanyPassedAlert = "ignorado, alerta: ";
// Every alert of the run and the answer its policy gave: the alert's own Default.
inline constexpr std::string_view kAnswer = "; resposta: Default";
// A run that looked into no company directory: kNoCompanies + which it looked for + kHere;
// kEveryCompany when it looked for all ("firma<N>"), else the first company's directory name, and
// when the last is another, kCompaniesTo + its name: "Nenhum diret\xA2rio de empresa firma1 a
// firma3 aqui."
inline constexpr std::string_view kNoCompanies = "Nenhum diret\xA2rio de empresa ";
inline constexpr std::string_view kEveryCompany = "firma<N>";
inline constexpr std::string_view kCompaniesTo = " a ";
inline constexpr std::string_view kHere = " aqui.";
// + the signal's number + kInterruptedBefore + the company not started
inline constexpr std::string_view kInterrupted = "Interrompido pelo sinal ";
inline constexpr std::string_view kInterruptedBefore = " antes de ";
inline constexpr std::string_view kInterruptedRest =
    ": as empresas seguintes n\xC6o foram tocadas.";
// A table rebuilt: kControlTotals + kRecords + count + kDeleted + count, then for each
// numeric or memo field "; " + its name + " " + the total (kMemos after a memo field's), a
// duplicated name's as kBefore + each copy's total (", " between) + kAfter + the total kept.
inline constexpr std::string_view kControlTotals = "totais de controle: ";
inline constexpr std::string_view kRecords = "registros ";
inline constexpr std::string_view kDeleted = ", apagados ";
inline constexpr std::string_view kMemos = " memos";
inline constexpr std::string_view kBefore = " antes ";
inline constexpr std::string_view kAfter = ", depois ";
inline constexpr std::string_view kRebuiltOne =
    " reconstru\xA1"
    "da";
inline constexpr std::string_view kRebuiltMany =
    " reconstru\xA1"
    "das";

}  // namespace campofix::driver::unattended_texts
