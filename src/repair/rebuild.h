// `CVARQUIVO`: backup and rebuild of one table with duplicated field names, called by the
// scan with the table open in the current slot.
//
// The backup (the table file and, with M fields, its memo file) is copied into VDIR + "ok",
// flushed and verified before the original is touched. The rebuilt table is made and
// filled under a temporary name in the company directory from the original, which stays
// open (and locked) until it is replaced; it is flushed, closed and only then renamed into
// place. Its memo fields refer to the memos of the original's memo file, which is left as
// it is, so the table in place and its memo file never disagree. A failure, a Quit, a crash
// or a kill leaves in place the original table or the complete rebuilt one, and a backup
// copy that is either whole or absent. Temporary files are removed on every way out, and by
// the next scan when the process died. A backup copy already there that is the table in
// place (see backup_state.h) is kept and the table converted; any other refuses the table.
// A rebuild that meets a failure the operator gives up is given up as a whole, after that
// one alert, with a run-log line that says why.
#pragma once

#include <string>

#include "platform/context.h"
#include "platform/table/field_def.h"
#include "repair/divergence.h"
#include "repair/repair_paths.h"

namespace campofix::repair {

// True only when the table XARQ was rebuilt with VNOVASTRU and replaced. Every outcome
// writes its run-log lines. Preconditions as for CHECASTRU. When the backup directory is
// made, `directories.backup` is found again on disk. Values the rebuilt table does not hold
// exactly go to `divergences` (may be null); the rows of a rebuild that does not replace
// the original are taken back.
// With `mend_header` the table is rebuilt from every whole record present, whatever its
// header's count, and what followed them (a partial record, bytes after the end-of-file
// byte) is left out of it, kept in the backup copy and given rows of its own
// (DivergenceReason::incomplete); VNOVASTRU may then be the table's own structure.
bool CVARQUIVO(platform::Context& context, CompanyDirectories& directories, const std::string& XARQ,
               const platform::STRU& VNOVASTRU, DivergenceSink* divergences,
               bool mend_header = false);

}  // namespace campofix::repair
