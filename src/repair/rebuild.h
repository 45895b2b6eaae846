// `CVARQUIVO`: backup and rebuild of one table with duplicated field names, called by the
// scan with the table open in the current slot and its look (table_look.h), on which it acts
// without deciding again.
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
// place (see backup_state.h) is kept and the table converted; the look's refusals (any other
// copy among them) each write their line.
// A rebuild that meets a failure the operator gives up is given up as a whole, after that
// one alert, with a run-log line that says why.
#pragma once

#include <functional>
#include <string>

#include "platform/context.h"
#include "repair/backup.h"
#include "repair/control_totals.h"
#include "repair/damage_mends.h"
#include "repair/divergence.h"
#include "repair/repair_paths.h"
#include "repair/table_look.h"

namespace campofix::repair {

// Steps 8 to 12: the rebuild of the table open in slot `source` as kRebuildTable in the
// default directory, with VNOVASTRU, its records read from `source` itself, as one job of the
// engine: the first failure the operator gives up ends the rebuild, with one alert. Alerts name
// the table (`shown`), not the temporary file. With mends.count_or_tail the table is made from the
// whole records present (the engine reads them so: TableEngine::read_whole_records), and what
// follows them gives rows to `divergences`; with mends.references the memo references that name
// no memo are left blank, each with its row. The rebuilt table is closed afterwards, an
// unfinished one without writing out its buffers, and `source` is current again. The control
// totals of both, counted as the records are copied, must agree on every field kept as it is. Empty
// when the rebuild is complete, else why it is not (a run-log phrase). The caller removes the
// rebuilt file unless it puts it to use. The restore remakes a backup copy's rebuild with it.
// `hold_alerts`, when given, is the job's (TableEngine::Job::hold_alerts): a rebuild made beside
// the backup copies alerts only once they are whole.
std::string build_rebuilt_table(platform::Context& context, int source, const std::string& XARQ,
                                const std::string& shown, const platform::STRU& VNOVASTRU,
                                DivergenceSink* divergences, RebuildTotals& totals,
                                const DamageMends& mends,
                                const std::function<bool()>& hold_alerts = {});

// What a conversion makes of the table open in slot `source` (its file at host path `from`),
// as kRebuildTable in the host directory `directory`: with mends of the table itself and no
// repeated name (VSTRUDUPL empty), the patch of its count, tail and references
// (build_mended_table, header_mend.h); else its rebuild with VNOVASTRU (build_rebuilt_table,
// mended as it is made). Not for a table whose mend is its memo file's alone
// (table_written, table_changes.h). The same for CVARQUIVO and for the restore, which makes a
// backup copy's conversion again. `hold_alerts` as for build_rebuilt_table.
std::string build_converted_table(platform::Context& context, int source, const std::string& from,
                                  const std::string& directory, const std::string& XARQ,
                                  const std::string& shown, const platform::STRU& VNOVASTRU,
                                  const platform::STRU& VSTRUDUPL, DivergenceSink* divergences,
                                  RebuildTotals& totals, const DamageMends& mends,
                                  const std::function<bool()>& hold_alerts = {});

// True only when the table look.XARQ was rebuilt with look.VNOVASTRU (or mended) and replaced.
// Every outcome writes its run-log lines. Preconditions as for CHECASTRU;
// goes_to_rebuild(look.need). When the backup directory is made, `directories.backup` is found
// again on disk. Values the rebuilt table does not hold exactly go to `divergences` (may be null);
// the rows of a rebuild that does not replace the original are taken back. With
// look.mends.count_or_tail the table is made from every whole record present, whatever its
// header's count, and what followed them (a partial record, bytes after the end-of-file byte) is
// left out of it, kept in the backup copy and given rows of its own
// (DivergenceReason::incomplete); with look.mends.references the memo references that name no
// memo are set blank, each with a row (DivergenceReason::absent_memo); with look.mends.memo() the
// memo file is mended beside it (memo_mend.h) and put in place by its own rename before the
// table's, so that the table in place never refers to a memo file it does not know.
// The control totals of the table and of its rebuild (control_totals.h) go to `totals` when
// given; a rebuild whose totals differ on a field kept as it is does not replace the table.
// `methods` (may be null) learns how the backup copies were made. With context.jobs above 1
// the copies are taken beside the rebuild (backup_beside.h), with the same lines, alerts,
// rows and files as one after the other.
bool CVARQUIVO(platform::Context& context, CompanyDirectories& directories, const TableLook& look,
               DivergenceSink* divergences, RebuildTotals* totals = nullptr,
               BackupMethods* methods = nullptr);

}  // namespace campofix::repair
