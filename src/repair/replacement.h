// The replacement of a damaged table by its rebuild: one rename in the company directory.
// The memo file is never replaced (the rebuilt table refers to its memos). Earlier
// versions renamed a rebuilt memo first and recorded that in kReplaceJob; a replacement of
// theirs cut short between the two renames is still undone from the verified backup memo
// by the next scan (recover_replacement).
#pragma once

#include <string>
#include <string_view>

#include "platform/files/file_system.h"

namespace campofix::repair {

inline constexpr std::string_view kReplaceJob = "~campofix-rebuild.job";

struct TableFiles {
  std::string company;      // host directory of the table
  std::string backup;       // host directory of its backup copy
  std::string table;        // the table's file name (XARQ)
  std::string memo;         // its memo's name on disk; "" when the table has no memo
  std::string backup_memo;  // the memo's name in the backup directory
};

// Preconditions: the complete rebuild lies in the company directory as kRebuildTable; the
// backup is complete. True when the rebuild is in place; false leaves the original.
bool replace_original(platform::FileSystem& fs, const TableFiles& files);

// True while a record of a cut-short replacement lies in the company directory.
bool replacement_pending(platform::FileSystem& fs, const std::string& company);

// At the start of a scan: when a record of a cut-short replacement exists, puts the backup
// memo back if the table was not replaced yet, then drops the record. False when that
// failed (the record stays, and so must the temporary table that marks the case).
bool recover_replacement(platform::FileSystem& fs, const std::string& company,
                         const std::string& backup);

}  // namespace campofix::repair
