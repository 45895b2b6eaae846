// The mend of a table whose names do not repeat (DamageMends::table): a patch of exactly what
// it names. The table's own bytes are copied beside it as kRebuildTable, with the header's
// count set to its records and its date of the last change to today (as every writer sets it
// when it changes a table), the bytes after the records cut away, the end byte put after
// them, and the memo references that name no memo set blank; the version, the code page,
// every field descriptor and every other byte of the records stay as they were. The copy is
// flushed and read back against the original before it counts, and the caller puts it in
// place by one rename, so a kill at any moment leaves the original or the mended table in
// place.
#pragma once

#include <functional>
#include <string>

#include "platform/context.h"
#include "repair/control_totals.h"
#include "repair/damage_mends.h"
#include "repair/divergence.h"

namespace campofix::repair {

// The bytes after the whole records of the table in the current slot that a mend leaves
// out (a partial record, or what follows the end byte), as rows of their own for
// `divergences`: one for each piece of at most 64 KiB. False when they could not be read.
bool add_cut_rows(platform::TableEngine& tables, const std::string& XARQ,
                  DivergenceSink& divergences);

// The mend of the table open in slot `source` (every whole record read, as
// TableEngine::read_whole_records leaves it), whose file is at host path `from`, made as
// kRebuildTable in the host directory `directory`. Its control totals (the mended table's
// records are the original's bytes but for the references set blank, checked so) go to
// `totals`, what it cuts and blanks to `divergences` (may be null), whose rows are taken back
// when it fails. Empty when the mend is complete, else why it is not (a run-log phrase); the
// caller removes the file made unless it puts it to use. `source` is current afterwards.
// `hold_alerts`, when given, holds the alerts of its reads through the engine as a rebuild's
// (TableEngine::Job::hold_alerts).
std::string build_mended_table(platform::Context& context, int source, const std::string& from,
                               const std::string& directory, const std::string& XARQ,
                               const DamageMends& mends, DivergenceSink* divergences,
                               RebuildTotals& totals,
                               const std::function<bool()>& hold_alerts = {});

}  // namespace campofix::repair
