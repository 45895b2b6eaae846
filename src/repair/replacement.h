// The replacement of a damaged table by its rebuild, and of its memo file by its mend: one
// rename each in the company directory, the memo file's first, so that whatever stops the run
// between the two, the table in place never refers to a memo file that is not there (the
// original table beside its mended memo file reads as it read, beside a new one its references
// name no memo, which the next repair mends).
#pragma once

#include <optional>
#include <string>

#include "platform/files/file_system.h"

namespace campofix::repair {

struct TableFiles {
  std::string company;      // host directory of the table
  std::string backup;       // host directory of its backup copy
  std::string table;        // the table's file name (XARQ)
  std::string memo;         // its memo's name on disk; "" when the table has none to copy
  std::string backup_memo;  // the memo's name in the backup directory
};

// What is put in place: the rebuilt table (kRebuildTable), and a memo file (kMendedMemo) under
// `memo`, the memo file's name ("" for none).
struct Replacement {
  bool table = true;
  std::string memo;
};

// Preconditions: the complete rebuild (and memo file) lie in the company directory under their
// working names; the backup is complete. Nullopt when all of it is in place, else the name that
// could not be replaced (what was renamed before it stays).
std::optional<std::string> replace_original(platform::FileSystem& fs, const TableFiles& files,
                                            const Replacement& what);

}  // namespace campofix::repair
