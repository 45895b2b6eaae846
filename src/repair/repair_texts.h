// The run-log texts of the table scan and the rebuild, byte for byte (code page 850;
// non-ASCII bytes escaped: 0xC6 is "a" with tilde).
#pragma once

#include <string_view>

#include "platform/status.h"

namespace campofix::repair::texts {

inline constexpr std::string_view kCheckingStructure = "Verificando estrutura dos arquivos";
inline constexpr std::string_view kThereAre = "Existem ";  // + count (5 wide)
inline constexpr std::string_view kFiles = " arquivos";
inline constexpr int kTableCountWidth = 5;
inline constexpr std::string_view kTable = "Arquivo:";  // + file name, no blank
inline constexpr std::string_view kFieldsOld = "Campos da Strutura -> Antiga=";
inline constexpr std::string_view kFieldsNew = " Nova=";
inline constexpr std::string_view kFieldsDuplicated = " Duplicados=";
inline constexpr std::string_view kDuplicatedField = "Campo Duplicado ";
inline constexpr std::string_view kConverted = "Arquivos convertidos ";

inline constexpr std::string_view kDirectoryCreated = " Foi criado um diretorio ";  // + VDIR + "ok"
inline constexpr std::string_view kDirectoryPurpose =
    " para os arquivos com erro de estrutura serem copiados";
inline constexpr std::string_view kOneBlank = " ";
inline constexpr std::string_view kBackupExists = "Arquivo de copia ja existe ";  // + XNOVARQ
inline constexpr std::string_view kNotConverted = " convers\xC6o n\xC6o executada";
inline constexpr std::string_view kCopyFailed = "erro na copia do arquivo ";         // + path
inline constexpr std::string_view kEraseFailed = "Erro na exclus\xC6o do arquivo ";  // + name
inline constexpr std::string_view kTableConverted = " Arquivo convertido";
// A rebuild given up: kTableLead + name + kNotConvertedBecause + why + kNotConvertedEnd.
inline constexpr std::string_view kNotConvertedBecause = " n\xC6o convertido (";
inline constexpr std::string_view kNotConvertedEnd = ")";
inline constexpr std::string_view kWhyNoSpace = "sem espa\x87o em disco";
inline constexpr std::string_view kWhyAccess = "acesso negado";
inline constexpr std::string_view kWhyNotFound = "arquivo n\xC6o encontrado";
inline constexpr std::string_view kWhyInputOutput = "erro de leitura ou grava\x87\xC6o";
// The phrase of a failure's cause.
inline std::string_view why_failed(platform::Errc cause) {
  switch (cause) {
    case platform::Errc::no_space:
      return kWhyNoSpace;
    case platform::Errc::access:
      return kWhyAccess;
    case platform::Errc::not_found:
      return kWhyNotFound;
    default:
      return kWhyInputOutput;
  }
}
// kWhyTotals + a field's name (or kTotalsRecords, kTotalsDeleted) + kTotalsBefore + figure +
// kTotalsAfter + figure: the rebuilt table does not hold what the original held.
inline constexpr std::string_view kWhyTotals = "totais de controle diferem: ";
inline constexpr std::string_view kTotalsRecords = "registros";
inline constexpr std::string_view kTotalsDeleted = "registros apagados";
inline constexpr std::string_view kTotalsBefore = " antes ";
inline constexpr std::string_view kTotalsAfter = ", depois ";

// A table not converted because of what stands in its directories, and a table converted
// whose owner, group or mode could not be kept:
//   kTableLead + name + ": " + path + kNotPlainFile (or kNotDirectory) + kNotConverted
//   kTableLead + name + ": " + memo or table path + kSpelledTwice + kNotConverted
//   kTableLead + name + kAttributesLost
inline constexpr std::string_view kTableLead = " Arquivo ";
inline constexpr std::string_view kNotPlainFile = " n\xC6o \x82 um arquivo comum,";
inline constexpr std::string_view kNotDirectory = " n\xC6o \x82 um diretorio,";
inline constexpr std::string_view kSpelledTwice = " existe em mai\xA3sculas e em min\xA3sculas,";
inline constexpr std::string_view kAttributesLost =
    ": dono, grupo ou permiss\xE4"
    "es n\xC6o mantidos";
// A table with repeated names whose version byte is another program's format (it is never
// written): kTableLead + name + ": " + kOtherFormat + the version byte in hexadecimal +
// kOtherFormatEnd + kNotConverted.
inline constexpr std::string_view kOtherFormat = "outro formato (vers\xC6o 0x";
inline constexpr std::string_view kOtherFormatEnd = "),";
// Before the conversion of a table of which the host could not tell whether another program
// holds it open: kTableLead + name + kHoldersUnknown.
inline constexpr std::string_view kHoldersUnknown =
    ": n\xC6o foi poss\xA1vel ver se outro programa o mant\x82m aberto";
// A company directory passed over: kDirectoryLead + VDIR + kInUse (or kNoAccess, kIsLink) +
// kNotConverted.
inline constexpr std::string_view kDirectoryLead = " Diretorio ";
inline constexpr std::string_view kInUse = " em uso por outra execu\x87\xC6o,";
inline constexpr std::string_view kNoAccess = " sem permiss\xC6o de acesso,";
inline constexpr std::string_view kIsLink = " \x82 um link,";

// After "Arquivo:" of a table whose header does not fit its file: + the header's record
// count, the file's size and the size the header implies (each 10 wide).
inline constexpr std::string_view kDamagedHeader =
    "Cabe\x87"
    "alho danificado -> Registros=";
inline constexpr std::string_view kFileSize = " Tamanho=";
inline constexpr std::string_view kExpectedSize = " Esperado=";
// After "Arquivo:" of a table whose header length is not where its field descriptors and
// their 0x0D put the first record: + the header length, kExpectedSize and the length the
// descriptors give (each 10 wide), and kNoTerminator when no 0x0D ends them.
inline constexpr std::string_view kDamagedHeaderLength =
    "Cabe\x87"
    "alho danificado -> Tamanho do cabe\x87"
    "alho=";
inline constexpr std::string_view kNoTerminator = " Sem 0x0D no fim dos campos";
// After "Arquivo:" (and the line above) of a table whose record length is not 1 + the
// widths of its fields: + the record length, kExpectedSize and the length the fields give
// (each 10 wide).
inline constexpr std::string_view kDamagedRecordLength =
    "Cabe\x87"
    "alho danificado -> Tamanho do registro=";
// After "Arquivo:" of a table left as it is for damage only a person can mend (in the
// unattended repair; in a table with repeated names, refused, after the lines above), each
// kind of the memo file's damage: kMemoDamagedLead, what it is, and where it names records
// kMemoRecords + how many (10 wide) + kRecordNumbers + the first runs of them ("10, 57-60"):
//   memo references past the end of the memo file: kMemoDamaged + the largest block referred
//   to, kMemoBlocks + the memo file's blocks, kMemoNextFree + its next free block;
//   a memo file shorter than its header's next free block says: kMemoNextFree + the next free
//   block, kMemoBlocks + the blocks;
//   a next free block inside the blocks in use: kMemoNextFree + it, kMemoLargest + the largest
//   block referred to, kMemoUsedEnd + where the memo there ends (the block after its last);
//   kMemoMissing, kMemoOtherFormat + kMemoDbase4 or kMemoFoxPro + kMemoOtherFormatEnd,
//   kMemoNotNumber, kMemoShared, kMemoWithoutEnd;
// each figure 10 wide.
inline constexpr std::string_view kMemoDamagedLead = "Memos danificados ->";
inline constexpr std::string_view kMemoDamaged = "Memos danificados -> Maior bloco=";
inline constexpr std::string_view kMemoBlocks = " Blocos=";
inline constexpr std::string_view kMemoNextFree = " Proximo livre=";
inline constexpr std::string_view kMemoLargest = " Maior bloco=";
inline constexpr std::string_view kMemoUsedEnd = " Fim dos blocos usados=";
inline constexpr std::string_view kMemoRecords = " Registros=";
inline constexpr std::string_view kMemoMissing = " Arquivo de memos ausente";
inline constexpr std::string_view kMemoOtherFormat = " Arquivo de memos de outro formato (";
inline constexpr std::string_view kMemoDbase4 = "dBASE IV";
inline constexpr std::string_view kMemoFoxPro = "FoxPro";
inline constexpr std::string_view kMemoOtherFormatEnd = ")";
inline constexpr std::string_view kMemoNotNumber =
    " Refer\x88ncia que n\xC6o \x82 n\xA3mero de bloco";
inline constexpr std::string_view kMemoShared = " Bloco que outro registro usa";
inline constexpr std::string_view kMemoWithoutEnd = " Memo sem marca de fim";
// a version byte whose memo bit disagrees with the fields: kVersionWithoutMemo when an M
// field is there, else kVersionWithoutField.
inline constexpr std::string_view kVersionWithoutMemo =
    "Vers\xC6o danificada -> Campo M sem marca de memo";
inline constexpr std::string_view kVersionWithoutField =
    "Vers\xC6o danificada -> Marca de memo sem campo M";
// After "Arquivo:" of a table whose records are damaged (each read where the header puts
// it, and kept), whether it is converted or refused: kDamagedFlags (records whose deletion
// flag is neither blank nor "*") or kDamagedZeros (records of zeros only) + how many (10
// wide) + kRecordNumbers + the first runs of them ("10, 57-60"), + kMoreRecords when more
// follow.
inline constexpr std::string_view kDamagedFlags =
    "Registros danificados -> Marca de exclus\xC6o inv\xA0lida=";
inline constexpr std::string_view kDamagedZeros = "Registros danificados -> Zerados=";
inline constexpr std::string_view kRecordNumbers = " N\xA3meros=";
inline constexpr std::string_view kMoreRecords = ", ...";
// After "Arquivo:" of a table whose count or tail was mended, kHeaderMended and what was
// changed, each figure 10 wide: kMendedCount + the header's record count + kWholeRecords +
// the records the table now holds and counts, when the count was set; kBytesCut + the bytes
// cut after them, when any were; kEndByteWritten, when the end byte was put after them.
inline constexpr std::string_view kHeaderMended =
    "Cabe\x87"
    "alho reparado ->";
inline constexpr std::string_view kMendedCount = " Registros=";
inline constexpr std::string_view kWholeRecords = " Inteiros=";
inline constexpr std::string_view kBytesCut = " Bytes cortados=";
inline constexpr std::string_view kEndByteWritten = " Byte de fim de arquivo gravado";
// After "Arquivo:" (and the line above) of a table whose memo file or references were mended,
// kMemosMended and what was changed, each figure 10 wide: kReferencesBlanked + the references
// set blank, which named no memo (each a row of divergencias.csv); kMemoNextFree + the next
// free block the header gave + kMemoNextFreeNow + the one it gives now; kMemoFileMade, when a
// missing memo file was made anew, and then the line kMemoLostKept.
inline constexpr std::string_view kMemosMended = "Memos reparados ->";
inline constexpr std::string_view kReferencesBlanked = " Refer\x88ncias apagadas=";
inline constexpr std::string_view kMemoNextFreeNow = " Agora=";
inline constexpr std::string_view kMemoFileMade = " Arquivo de memos criado vazio";
inline constexpr std::string_view kMemoLostKept =
    "A tabela original, com as refer\x88ncias, est\xA0 em ok: recoloque o arquivo de memos "
    "perdido e restaure (--restore)";

}  // namespace campofix::repair::texts
