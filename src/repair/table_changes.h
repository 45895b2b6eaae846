// What a conversion changes in a table and its memo file, named in the run log and in the
// reports of --repair: decided by the table's look, which says what the conversion does, and by
// nothing else.
#pragma once

#include <vector>

#include "repair/table_look.h"

namespace campofix::repair {

enum class ConversionChange {
  structure,        // made again with one field per name (repeated names)
  count,            // the header's record count set to the records
  tail_cut,         // the bytes after the records cut away (kept in ok and divergencias.csv)
  end_byte,         // the end byte put after the records, where there was none
  deletion_flags,   // damaged records' flags written blank, as the engine reads them
  memo_references,  // references that name no memo set blank (kept in ok and divergencias.csv)
  memo_next_free,   // the memo file's next free block set at the file's end
  memo_file,        // a missing memo file made anew, empty
  date,             // the date of the last change set to today, as every writer sets it
};

// The changes of a table converted by CVARQUIVO after `look`, in the order above.
std::vector<ConversionChange> changes_of(const TableLook& look);

// The table file itself is written: rebuilt, or patched for a count, a tail or references
// (a mend of the memo file alone leaves it as it is).
bool table_written(const TableLook& look);

}  // namespace campofix::repair
