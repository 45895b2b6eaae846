// The lines of the restore (--restore) on stdout, code page 850 bytes (converted to UTF-8 on
// their way out).
#pragma once

#include <string_view>

namespace campofix::driver::restore_texts {

inline constexpr std::string_view kNoBackupDirectory = "sem diret\xA2rio ok, nada a restaurar";
inline constexpr std::string_view kCopyOne = " c\xA2pia em ok";
inline constexpr std::string_view kCopyMany = " c\xA2pias em ok";
// + the name the table replaced was kept under, in the backup directory
inline constexpr std::string_view kRestored =
    "restaurada; a tabela reconstru\xA1"
    "da ficou em ok/";
inline constexpr std::string_view kWouldRestore =
    "seria restaurada; a tabela reconstru\xA1"
    "da ficaria em ok/";
// + how it differs
inline constexpr std::string_view kRestoredChanged =
    "restaurada com --force, apesar de alterada desde o reparo (";
inline constexpr std::string_view kWouldRestoreChanged =
    "seria restaurada com --force, apesar de alterada desde o reparo (";
inline constexpr std::string_view kChangedKeptAt =
    "); a tabela substitu\xA1"
    "da ficou em ok/";
inline constexpr std::string_view kChangedWouldKeepAt =
    "); a tabela substitu\xA1"
    "da ficaria em ok/";
inline constexpr std::string_view kMemoStays = "; o arquivo de memo fica como est\xA0";
// Where the repair mended the memo file, its copy is put back too: + the name the mended one
// was kept under (after the table's words), or, when the repair mended the memo file alone,
// kMemoRestored (kWouldRestoreMemo) + that name in place of the table's words.
inline constexpr std::string_view kMemoKeptAt = "; o arquivo de memos reparado ficou em ok/";
inline constexpr std::string_view kMemoWouldKeepAt = "; o arquivo de memos reparado ficaria em ok/";
inline constexpr std::string_view kMemoRestored =
    "arquivo de memos restaurado; o reparado ficou em ok/";
inline constexpr std::string_view kWouldRestoreMemo =
    "arquivo de memos seria restaurado; o reparado ficaria em ok/";
inline constexpr std::string_view kRefusedChanged = "recusada, alterada desde o reparo: ";
inline constexpr std::string_view kForceHint = " (--force restaura mesmo assim)";
inline constexpr std::string_view kStructureChanged = "estrutura alterada";
// A count + kRecordOne or kRecordMany + kMore or kFewer; a count + kChangedOne or kChangedMany.
inline constexpr std::string_view kRecordOne = " registro";
inline constexpr std::string_view kRecordMany = " registros";
inline constexpr std::string_view kMore = " a mais";
inline constexpr std::string_view kFewer = " a menos";
inline constexpr std::string_view kChangedOne = " registro alterado";
inline constexpr std::string_view kChangedMany = " registros alterados";
inline constexpr std::string_view kMemoChanged = "memos alterados";
inline constexpr std::string_view kOtherChanged = "outros bytes alterados";
inline constexpr std::string_view kRefusedNotRebuilt =
    "recusada, a c\xA2pia em ok n\xC6o tem nomes de campo repetidos";
inline constexpr std::string_view kRefusedNoTable =
    "recusada, n\xC6o h\xA0 tabela com esse nome no diret\xA2rio da empresa";
// A table named by path with no copy of its name in the ok beside it.
inline constexpr std::string_view kRefusedNoCopy = "recusada, n\xC6o h\xA0 c\xA2pia dela em ok";
inline constexpr std::string_view kRefusedKeptTaken = "recusada, j\xA0 existe outro ok/";  // + name
// + the working name held by a link or anything but a plain file, "ok/" before one in ok
inline constexpr std::string_view kRefusedWorkNameTaken =
    "recusada, nome de trabalho ocupado por algo que n\xC6o \x82 arquivo comum: ";
// A copy in ok under a table's name that is a link, or no plain file (a FIFO, a directory).
inline constexpr std::string_view kPassedCopyLink = "ignorada, a c\xA2pia em ok \x82 um link";
inline constexpr std::string_view kPassedCopyNotFile =
    "ignorada, a c\xA2pia em ok n\xC6o \x82 um arquivo comum";
inline constexpr std::string_view kNotRestored = "n\xC6o restaurada, ";  // + why
inline constexpr std::string_view kCopyFailedWhy = "a c\xA2pia verificada falhou";
// The flush of ok after the rebuild was kept there failed: nothing was put back.
inline constexpr std::string_view kKeptNotDurable =
    "a tabela reconstru\xA1"
    "da guardada em ok pode ainda n\xC6o estar gravada no disco";
// After the words of a table put back whose directory's flush failed after the rename.
inline constexpr std::string_view kNotDurableYet =
    "; a restaura\x87\xC6o pode ainda n\xC6o estar gravada no disco";
inline constexpr std::string_view kRestoredOne = " restaurada";
inline constexpr std::string_view kRestoredMany = " restauradas";
inline constexpr std::string_view kToRestoreOne = " a restaurar";
inline constexpr std::string_view kDryRunNothingWritten = "--dry-run: nada foi gravado.";

}  // namespace campofix::driver::restore_texts
