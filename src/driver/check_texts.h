// The lines of --check, code page 850 bytes (converted to UTF-8 on stdout).
#pragma once

#include <string_view>

namespace campofix::driver::check_texts {

inline constexpr std::string_view kTableOne = " tabela";
inline constexpr std::string_view kTableMany = " tabelas";
inline constexpr std::string_view kNoDirectory = "n\xC6o existe";
inline constexpr std::string_view kCompanyInUse = "seria ignorado, em uso por outra execu\x87\xC6o";
inline constexpr std::string_view kCompanyLink = "seria ignorado, \x82 um link";
inline constexpr std::string_view kCompanyPassAlert = "seria ignorado, alerta: ";
inline constexpr std::string_view kWorkingDirectoryUnreadable =
    "O diret\xA2rio corrente n\xC6o pode ser lido: nada foi examinado.";

inline constexpr std::string_view kWouldRebuild =
    "seria reconstru\xA1"
    "da";
inline constexpr std::string_view kWouldRefuse = "seria recusada, c\xA2pia j\xA0 existe: ";
inline constexpr std::string_view kWouldRebuildKeeping =
    "seria reconstru\xA1"
    "da, mantendo a c\xA2pia id\x88ntica que j\xA0 existe: ";
inline constexpr std::string_view kWouldRefuseLink =
    "seria recusada, o diret\xA2rio de c\xA2pias \x82 um link: ";
inline constexpr std::string_view kWouldRefuseNotDirectory =
    "seria recusada, nome do diret\xA2rio de c\xA2pias ocupado por algo que n\xC6o \x82 "
    "diret\xA2rio: ";
// + the two memo files' paths, separated by ", "
inline constexpr std::string_view kWouldRefuseMemos =
    "seria recusada, arquivo de memo em mai\xA3sculas e em min\xA3sculas: ";
// + the two tables' paths, separated by ", "
inline constexpr std::string_view kWouldRefuseTables =
    "seria recusada, tabela em mai\xA3sculas e em min\xA3sculas: ";
inline constexpr std::string_view kWouldRefuseCopyTaken =
    "seria recusada, nome da c\xA2pia ocupado por um diret\xA2rio: ";
inline constexpr std::string_view kWouldRefuseTaken =
    "seria recusada, nome de trabalho ocupado por algo que n\xC6o \x82 arquivo comum: ";
// + the header's record count, the file's size and the size the header implies
inline constexpr std::string_view kWouldRefuseDamaged =
    "seria recusada, cabe\x87"
    "alho danificado: registros ";
inline constexpr std::string_view kFileSize = ", tamanho ";
inline constexpr std::string_view kExpectedSize = ", esperado ";
// + the header length, kExpectedSize and the length its field descriptors give, and
// kNoTerminator when no 0x0D ends them
inline constexpr std::string_view kWouldRefuseHeaderLength =
    "seria recusada, cabe\x87"
    "alho danificado: tamanho do cabe\x87"
    "alho ";
inline constexpr std::string_view kNoTerminator = ", sem 0x0D no fim dos campos";
// + the record length, kExpectedSize and 1 + the widths of the fields
inline constexpr std::string_view kWouldRefuseRecordLength =
    "seria recusada, cabe\x87"
    "alho danificado: tamanho do registro ";
// A table whose file does not agree with its header, with or without repeated names:
// kHeaderDamage + the kinds found, joined by "; ", + kFigures + the header's record count +
// (where the record length lets records be counted) kWholeRecords + the whole records
// present + kLeftOver + the bytes after them (one end byte aside) + kFiguresEnd.
inline constexpr std::string_view kHeaderDamage =
    "cabe\x87"
    "alho danificado: ";
inline constexpr std::string_view kCountAbove = "contagem acima dos registros inteiros";
inline constexpr std::string_view kCountBelow = "contagem abaixo dos registros inteiros";
inline constexpr std::string_view kPartialRecord = "\xA3ltimo registro incompleto";
inline constexpr std::string_view kBytesAfterEnd = "bytes depois do byte de fim de arquivo";
inline constexpr std::string_view kHeaderLength =
    "tamanho do cabe\x87"
    "alho ";  // + the header length, kExpectedSize, the length its fields give
// + the record length, kExpectedSize, 1 + the widths of the fields
inline constexpr std::string_view kRecordLength = "tamanho do registro ";
// A table whose memo file, or the references its records make to it, are damaged:
// kMemosDamaged + each kind found, joined by "; ": what it is, with its figures, and where it
// names records kMemoIn + how many + kTouchedOne or kTouchedMany + " (" + the first runs of them
// ("10, 57-60", ", ..." when more follow) + kRecordsEnd. The kinds:
//   kMemoMissing; kMemoOtherFormat + kMemoDbase4 or kMemoFoxPro + kMemoEnd;
//   kMemoNextFreeInUse + the next free block + kMemoInUse + the largest block referred to +
//   kMemoLength + the blocks the memo there spans + kBlockOne or kBlockMany + kMemoEnd;
//   kMemoShort + the next free block its header gives + kMemoOf + the memo file's blocks +
//   kMemoEnd;
//   kMemoPastEnd + the largest block referred to + kMemoOf + the memo file's blocks + kMemoEnd;
//   kMemoNotNumber; kMemoShared; kMemoWithoutEnd.
inline constexpr std::string_view kMemosDamaged = "memos danificados: ";
inline constexpr std::string_view kMemoMissing = "arquivo de memos ausente";
inline constexpr std::string_view kMemoOtherFormat = "arquivo de memos de outro formato (";
inline constexpr std::string_view kMemoDbase4 = "dBASE IV";
inline constexpr std::string_view kMemoFoxPro = "FoxPro";
inline constexpr std::string_view kMemoNextFreeInUse = "pr\xA2ximo bloco livre ";
inline constexpr std::string_view kMemoInUse = " dentro dos blocos usados (maior bloco ";
inline constexpr std::string_view kMemoLength = ", de ";
inline constexpr std::string_view kBlockOne = " bloco";
inline constexpr std::string_view kBlockMany = " blocos";
inline constexpr std::string_view kMemoPastEnd = "memo al\x82m do fim do arquivo de memos (bloco ";
inline constexpr std::string_view kMemoShort =
    "arquivo de memos menor que seu pr\xA2ximo bloco livre (bloco ";
inline constexpr std::string_view kMemoOf = " de ";
inline constexpr std::string_view kMemoEnd = ")";
inline constexpr std::string_view kMemoNotNumber =
    "refer\x88ncia de memo que n\xC6o \x82 n\xA3mero de bloco";
inline constexpr std::string_view kMemoShared = "bloco de memo que outro registro usa";
inline constexpr std::string_view kMemoWithoutEnd = "memo sem marca de fim at\x82 o fim do arquivo";
inline constexpr std::string_view kMemoIn = " em ";
inline constexpr std::string_view kTouchedOne = " registro";
inline constexpr std::string_view kTouchedMany = " registros";
// A table whose values its fields' types cannot hold (an N or F field not a number, a D field
// not a date, an L field not a logical value): kValuesDamaged + each field, joined by "; ": its
// name + " (" + its type letter + ")" + kMemoIn + how many + kTouchedOne or kTouchedMany + " (" +
// the first runs of them + kRecordsEnd. They add no exit status bit: they are the
// application's to mend.
inline constexpr std::string_view kValuesDamaged = "valores inv\xA0lidos para o tipo do campo: ";
inline constexpr std::string_view kVersionWithoutMemo = "vers\xC6o sem marca de memo, com campo M";
inline constexpr std::string_view kVersionWithoutField = "vers\xC6o com marca de memo, sem campo M";
// A table whose records are damaged (each read where the header puts it): kRecordsDamaged +
// each kind found, joined by "; ": how many + kBadFlagOne or kBadFlagMany (or kZeroOne or
// kZeroMany) + the first runs of them ("10, 57-60", ", ..." when more follow) + kRecordsEnd.
inline constexpr std::string_view kRecordsDamaged = "registros danificados: ";
inline constexpr std::string_view kBadFlagOne = " com marca de exclus\xC6o inv\xA0lida (registro ";
inline constexpr std::string_view kBadFlagMany =
    " com marca de exclus\xC6o inv\xA0lida (registros ";
inline constexpr std::string_view kZeroOne = " zerado (registro ";
inline constexpr std::string_view kZeroMany = " zerados (registros ";
inline constexpr std::string_view kRecordsEnd = ")";
inline constexpr std::string_view kFigures =
    " (registros no cabe\x87"
    "alho ";
inline constexpr std::string_view kWholeRecords = ", registros inteiros ";
inline constexpr std::string_view kLeftOver = ", bytes a mais ";
inline constexpr std::string_view kFiguresEnd = ")";
// At the end of the "Total:" line when tables are damaged so: their count + this, and their
// count + kRecordsDamagedTotal for tables whose records are damaged, + kMemosDamagedTotal for
// those whose memo files are, + kValuesDamagedTotal for those with values their types cannot
// hold.
inline constexpr std::string_view kDamaged =
    " com cabe\x87"
    "alho danificado";
inline constexpr std::string_view kRecordsDamagedTotal = " com registros danificados";
inline constexpr std::string_view kMemosDamagedTotal = " com memos danificados";
inline constexpr std::string_view kValuesDamagedTotal = " com valores inv\xA0lidos";

// After the refusal of a table with repeated names for a count or tail that --repair mends,
// what --repair does: "; " + kWithRepair (+ kHeaderMendedAnd when it rebuilds) + its verdict,
// as above ("seria reconstru\xA1da", "seria recusada, c\xA2pia j\xA0 existe: ...").
inline constexpr std::string_view kWithRepair = "com --repair: ";
inline constexpr std::string_view kHeaderMendedAnd =
    "o cabe\x87"
    "alho seria reparado e a tabela ";
// A table without repeated names whose file does not agree with its header, which only --repair
// takes up: kWithRepair + what it does: kWouldMendHeader + what it changes of the header (", "
// between, as the repair says it) + kWouldMendEnd, "; " and kWouldMendMemos + what it changes of
// the memo file + kWouldMendEnd, and kWouldMendKeeping + the copy's path when the copy
// in ok is the table already; where no count and no cut mends the damage, the refusal --repair
// says, kWouldRefuseHeader, kWouldRefuseDamagedMemos (its header fits, its memos are damaged) or
// kWouldRefuseRecords (its header and memos fit, its records are damaged);
// or its other refusals, as above.
inline constexpr std::string_view kWouldMendHeader =
    "o cabe\x87"
    "alho seria reparado (";
inline constexpr std::string_view kWouldMendEnd = ")";
inline constexpr std::string_view kWouldMendMemos = "os memos seriam reparados (";
inline constexpr std::string_view kWouldMendKeeping =
    ", mantendo a c\xA2pia id\x88ntica que j\xA0 existe: ";
inline constexpr std::string_view kWouldRefuseHeader =
    "seria recusada, cabe\x87"
    "alho danificado";
inline constexpr std::string_view kWouldRefuseRecords = "seria recusada, registros danificados";
inline constexpr std::string_view kWouldRefuseDamagedMemos = "seria recusada, memos danificados";

inline constexpr std::string_view kWouldPassInUse = "seria ignorada, em uso por outro programa";
// A table whose version byte is another program's format: kOtherFormat + the byte in
// hexadecimal + kWouldLeaveOtherFormat (the check), kLeftOtherFormat (the repair, the
// restore); at the end of a "Total:" line, their count + kOtherFormatTotal.
inline constexpr std::string_view kOtherFormat = "de outro formato (vers\xC6o 0x";
inline constexpr std::string_view kWouldLeaveOtherFormat = "), seria deixada como est\xA0";
inline constexpr std::string_view kLeftOtherFormat = "), deixada como est\xA0";
inline constexpr std::string_view kOtherFormatTotal = " de outro formato";
// After what a table handed to the conversion would get, when whether another program holds
// it open could not be told: "; " + this.
inline constexpr std::string_view kHoldersUnknown =
    "n\xC6o foi poss\xA1vel ver se outro programa a mant\x82m aberta";
inline constexpr std::string_view kWouldPassAlert = "seria ignorada, alerta: ";
inline constexpr std::string_view kAlert = "alerta: ";
inline constexpr std::string_view kCopiesAt = ": campos ";  // name + this + "2 C(30), 5 C(30)"
inline constexpr std::string_view kCompanions =
    "outros arquivos do mesmo nome, que o reparo n\xC6o refaz (\xA1ndices: refazer na "
    "aplica\x87\xC6o): ";

inline constexpr std::string_view kTotal = "Total: ";
inline constexpr std::string_view kDirectoryOne = " diret\xA2rio";
inline constexpr std::string_view kDirectoryMany = " diret\xA2rios";
inline constexpr std::string_view kWithDuplicates = " com nomes de campo repetidos (";
inline constexpr std::string_view kToRebuild = " a reconstruir, ";
inline constexpr std::string_view kRefusedOne = " recusada";
inline constexpr std::string_view kRefusedMany = " recusadas";
inline constexpr std::string_view kPassedOne = " ignorada";
inline constexpr std::string_view kPassedMany = " ignoradas";

inline constexpr std::string_view kOutputFailed =
    "erro ao escrever na sa\xA1"
    "da padr\xC6o";

}  // namespace campofix::driver::check_texts
