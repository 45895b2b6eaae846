// One look at one listed table: the open, its structure, VALID_ESTRU, the header against the
// file, the memo and backup names, and what a repair does with it (TableNeed). The repair
// run acts on the look and the check reports it; neither decides anything again, so the two
// cannot disagree. Only reads the disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/table/dbf_header.h"
#include "platform/table/field_def.h"
#include "platform/table/size_fit.h"
#include "platform/table/table_engine.h"
#include "repair/damage_mends.h"
#include "repair/repair_paths.h"
#include "repair/table_need.h"
#include "repair/temporary_files.h"

namespace campofix::repair {

struct TableLook {
  std::string XARQ;          // the file name as listed
  bool opened = false;       // the open in the current slot succeeded
  platform::STRU VSTRU;      // its structure (empty when it did not open)
  platform::STRU VNOVASTRU;  // the structure it is rebuilt with
  platform::STRU VSTRUDUPL;  // every field whose name occurs more than once
  platform::SizeFit fit;     // the header against the file, as opened
  // The version byte, read even when the open failed; none when the file's first 32 bytes
  // could not be read.
  std::optional<std::uint8_t> version;
  // With memo fields: the memo file's name on disk (as the engine finds it) and its copy's
  // name in the backup directory; both "" without memo fields.
  std::string memo;
  std::string backup_memo;
  std::string backup_copy;  // host path of a backup copy already there, else ""
  // What refuses the table: the linked or misplaced backup directory, a taken working or
  // copy name, the memo file's or the table's other spelling.
  std::optional<TakenName> taken;
  TableNeed need = TableNeed::nothing;
  // Handed to the conversion, though whether another program holds it open could not be
  // told (the host lets this user see only some of the processes that might).
  bool holders_unknown = false;
  // What --repair mends (SizeFit::repairable; only where damage is mended): a count or tail
  // that is wrong (the table, with or without repeated names, made again from its whole
  // records; VNOVASTRU is its own structure when no name repeats), memo references that name
  // no memo, the memo file's next free block, a missing memo file.
  DamageMends mends;
  // Of a table whose values the look judged (the check's): those its fields' types cannot
  // hold, by field.
  std::vector<platform::DamagedValues> values;
};

// Opens XARQ in the current slot of `tables` (none open there; its default directory is the
// company directory) and looks at it. A table whose version byte is not dBASE III PLUS's is
// other_format whatever else it shows (the open's alerts, as the form's run shows them, are
// the engine's). The table stays open, and so locked, when it opened:
// the caller closes it. An existing backup copy is compared byte for byte with the table
// (backup_state.h); whether another process holds the table open is asked only of a table
// handed to the conversion (a lease on it, else a look through every process of the
// machine).
// With `mend_headers` (the unattended repair) damage that --repair mends (a count or tail that
// is wrong, kinds a-d, and the memo file's kinds it mends) takes the table to the conversion
// whether or not a name repeats, the open taking a missing memo file for damage, not an
// alert; and a table without repeated names damaged otherwise is refused (left as it is, with
// its line). Without it a table with repeated names whose records are not where its header
// says is refused and one without them is nothing to do.
TableLook look_at_table(platform::FileSystem& fs, platform::TableEngine& tables,
                        const CompanyDirectories& directories, const std::string& XARQ,
                        bool mend_headers = false);

}  // namespace campofix::repair
