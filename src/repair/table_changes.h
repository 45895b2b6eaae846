// What a conversion changes in a table, named in the run log and in the reports of --repair:
// decided by the table's look, which says what the conversion does, and by nothing else.
#pragma once

#include <vector>

#include "repair/table_look.h"

namespace campofix::repair {

enum class ConversionChange {
  structure,       // made again with one field per name (repeated names)
  count,           // the header's record count set to the records
  tail_cut,        // the bytes after the records cut away (kept in ok and divergencias.csv)
  end_byte,        // the end byte put after the records, where there was none
  deletion_flags,  // damaged records' flags written blank, as the engine reads them
  date,            // the date of the last change set to today, as every writer sets it
};

// The changes of a table converted by CVARQUIVO after `look`, in the order above.
std::vector<ConversionChange> changes_of(const TableLook& look);

}  // namespace campofix::repair
