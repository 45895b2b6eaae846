// The refill of a rebuilt table: every record of the source, in physical order, appended to
// the rebuilt table with the source record's deletion mark. Each field of the new structure
// takes the value of the source's first field of that name; a duplicated name takes the
// first value among all its copies that is not empty, else the first copy's value. A field
// whose name is not duplicated has its source field's very definition, so its stored bytes
// are copied as they are. A memo field takes the memo reference of the copy chosen, as it
// is stored: the rebuilt table shares the source's memo file, which stays as it is.
// Field positions are resolved once, before the first record (copy_plan.h).
//
// Every value the rebuilt table does not hold exactly goes to the DivergenceSink as it is
// found: another copy's different value (conflict), and a chosen value the kept field cuts,
// rounds, fills with asterisks or refuses for its type.
//
// The control totals of both tables are counted in the same pass: of each source record as
// it is read, and of each rebuilt record once all its fields are written, from the bytes
// the rebuilt table then holds for it.
//
// With workers, the records are merged on threads of their own (record_workers.h) and the
// table, its rows, totals and alerts are those of the copy through the engine alone.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/table/field_def.h"
#include "platform/table/memo_fit.h"
#include "platform/table/table_engine.h"
#include "repair/control_totals.h"
#include "repair/copy_plan.h"
#include "repair/divergence.h"
#include "repair/dupl_map.h"

namespace campofix::repair {

inline constexpr std::string_view kRebuiltAlias = "ORIG";

// Where the records are merged: on the engine's thread alone (no workers), or on `workers`
// threads beside it in blocks of about `block_bytes` of the source's records. A table of one
// block or less is merged on the engine's thread.
struct RecordThreads {
  int workers = 0;
  std::size_t block_bytes = 256 * 1024;
};

// Preconditions: both slots hold open tables as described. Leaves the source slot current,
// at end of file, or at the record after which a failure was given up (the engine's
// given_up() grew): the refill is then incomplete and goes no further. A merged value of another
// type than its field's reaches the error handler through the engine's write; after Default the
// field keeps the first copy's value. A number too wide for its field does too, and leaves
// asterisks. Each of the two errors is shown once per field of the table: after its Default
// the same error on that field is answered so for the rest of the table without an alert. `table`
// names the table in the rows; `divergences` may be null (no rows wanted). `totals` gets the
// control totals of the records copied (before: the source's, after: the rebuilt ones'). With
// `blank_unnamed` (the source's memo file, a mend's), a memo reference kept that names no memo
// it holds (platform::names_no_memo) is left blank, with a row, and counted as blanked; such a
// table is copied through the engine alone. The records copied so far go to `meter` (may be
// null) now and then, from the engine's thread.
void copy_records(platform::TableEngine& tables, CopySlots slots, const platform::STRU& VNOVASTRU,
                  const DUPL_MAP& XREGDUPL, std::string_view table, DivergenceSink* divergences,
                  RebuildTotals& totals, RecordThreads threads = {},
                  const platform::MemoFit* blank_unnamed = nullptr,
                  platform::Meter* meter = nullptr);

}  // namespace campofix::repair
