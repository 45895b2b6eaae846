// What a repair does with one listed table, decided in one place: the repair run acts on
// the answer and the check reports it, so the two can never disagree. Only reads the disk.
#pragma once

#include <optional>
#include <string>

#include "platform/files/file_system.h"
#include "platform/table/dbf_header.h"
#include "platform/table/field_def.h"
#include "repair/repair_paths.h"

namespace campofix::repair {

enum class TableNeed {
  nothing,  // no field name occurs twice
  // The open failed (locked elsewhere, or given up after its alert), or a table the
  // conversion would take up is held open by another process.
  pass_over,
  rebuild,  // backup, rebuild and replacement
  // No name occurs twice, but the count or the tail is wrong (SizeFit::repairable) and the
  // run mends headers: the same backup and replacement, the table made again with its own
  // structure from its whole records.
  mend_header,
  // The backup copy already there is the table in place (and its memo the memo in place):
  // a conversion was cut short before the replacement. Rebuild and replace, keeping it.
  rebuild_keeping_backup,
  refuse_backup_exists,  // a backup copy of that name, of another state of the table
  refuse_backup_link,    // the backup directory is a link: the copies would land elsewhere
  refuse_name_taken,     // a name the conversion works under holds what is no plain file
  // The header's record count and lengths do not fit the file's size: the engine would
  // read another table than the file holds, so it is not rebuilt.
  refuse_damaged_header,
};

// The tables a repair run hands to CVARQUIVO: those with duplicated names and a header that
// fits their file.
inline bool goes_to_rebuild(TableNeed need) {
  return need != TableNeed::nothing && need != TableNeed::pass_over &&
         need != TableNeed::refuse_damaged_header;
}

// A table handed to the conversion that another process holds open (the table or its memo
// file, lock or no lock) is passed over; that costly look is made for no other table.
// `opened`: the scan's open of XARQ succeeded; VSTRU its structure, VSTRUDUPL as
// VALID_ESTRU left it; `fit` as the engine found the open table's header against its file.
// An existing backup copy is compared byte for byte with the table (backup_state.h).
// `mend_headers`: a count or tail that is wrong is mended (kinds a-d), in a table with
// repeated names too, which is then rebuilt from its whole records, and a table without
// them damaged otherwise is refused (left as it is, with its line); else a damaged table
// with repeated names is refused and one without them is nothing to do.
TableNeed table_need(platform::FileSystem& fs, const CompanyDirectories& directories,
                     const std::string& XARQ, bool opened, const platform::STRU& VSTRU,
                     const platform::STRU& VSTRUDUPL, const platform::SizeFit& fit,
                     bool mend_headers = false);

// What the backup copy alone decides for a table with duplicated names (its structure
// VSTRU): rebuild (no copy), rebuild_keeping_backup or refuse_backup_exists.
TableNeed rebuild_need(platform::FileSystem& fs, const CompanyDirectories& directories,
                       const std::string& XARQ, const platform::STRU& VSTRU);

// Host path of the backup directory when it is a link (checked before it would be made).
std::optional<std::string> linked_backup_directory(platform::FileSystem& fs,
                                                   const CompanyDirectories& directories);

// Host path of the backup copy of XARQ, when one exists.
std::optional<std::string> existing_backup_copy(platform::FileSystem& fs,
                                                const CompanyDirectories& directories,
                                                const std::string& XARQ);

}  // namespace campofix::repair
