// What a backup copy already in `ok` means for a table with duplicated field names (or damage
// --repair mends). The backup is taken whole and verified before anything else happens to the
// table, so a copy that is byte for byte the table in place (and, for a table with memo fields,
// whose memo copy is byte for byte the memo in place, or the memo in place its copy with the
// next free block mended, or the memo file missing from both or made anew and empty here) was
// left by a conversion cut short before the replacement: the table is converted now and the
// copy kept as it is. Any other copy
// belongs to another state of the table, and the table is refused, so that no backup is
// ever replaced. The repair and the check both decide by this.
#pragma once

#include <string>

#include "platform/files/file_system.h"

namespace campofix::repair {

enum class BackupCopy {
  none,           // no copy of the table in the backup directory
  same_as_table,  // the table in place, as it is: convert, keeping the copy
  differs,        // another state of the table, or one that cannot be read: refuse
};

// `company` and `backup` are host directories (the backup one may be missing); `table` is
// the table's file name as listed; `memo` the name of its memo file, "" when the table has
// no memo field. Reads only.
BackupCopy backup_copy(platform::FileSystem& fs, const std::string& company,
                       const std::string& backup, const std::string& table,
                       const std::string& memo);

}  // namespace campofix::repair
