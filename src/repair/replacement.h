// The replacement of a damaged table by its rebuild: one rename in the company directory.
// The memo file is never replaced (the rebuilt table refers to its memos).
#pragma once

#include <string>

#include "platform/files/file_system.h"

namespace campofix::repair {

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

}  // namespace campofix::repair
