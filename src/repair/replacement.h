// The replacement of a damaged table by its rebuild: renames in the company directory,
// the memo first, then the table. Between the two renames the original table would stand
// beside the rebuilt memo, so a memo replacement is recorded first in kReplaceJob
// (synced); a replacement cut short there is undone from the verified backup memo, now or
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
  std::string memo;         // its memo's name on disk; "" when the rebuild has no memo
  std::string backup_memo;  // the memo's name in the backup directory
};

// Preconditions: the complete rebuild lies in the company directory as kRebuildTable (and
// kRebuildMemo when files.memo is set); the backup is complete. True when the rebuild is
// in place. False leaves the original pair in place, or, when even putting back the memo
// failed, the record that makes the next scan do it.
bool replace_original(platform::FileSystem& fs, const TableFiles& files);

// True while a record of a cut-short replacement lies in the company directory.
bool replacement_pending(platform::FileSystem& fs, const std::string& company);

// At the start of a scan: when a record of a cut-short replacement exists, puts the backup
// memo back if the table was not replaced yet, then drops the record. False when that
// failed (the record stays, and so must the temporary table that marks the case).
bool recover_replacement(platform::FileSystem& fs, const std::string& company,
                         const std::string& backup);

}  // namespace campofix::repair
