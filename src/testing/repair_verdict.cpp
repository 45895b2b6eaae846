/*
 * Runs the check and then the repair on one in-memory company and puts both outcomes in the same
 * terms, so that a test can compare them. The check works through a read-only stack and yields
 * verdicts; what a repair did is read back from the texts in its run log. check_then_repair ties
 * these together: the check comes first, then a repair on a snapshot, and the repair in place
 * last, so that all three start from the same tables.
 */
#include "testing/repair_verdict.h"

#include "platform/call_chain.h"
#include "platform/console/console.h"
#include "platform/context.h"
#include "platform/errors/noting_error_handler.h"
#include "platform/files/read_only_file_system.h"
#include "platform/table/table_engine.h"
#include "platform/time/clock.h"
#include "repair/check_scan.h"
#include "repair/repair_texts.h"
#include "repair/scan.h"
#include "testing/captured_log.h"
#include "testing/faulty_file_system.h"
#include "testing/scripted_terminal.h"

namespace campofix::test_support {
namespace {

constexpr const char* kCompany = ".\\firma7";
constexpr const char* kVdir = ".\\firma7\\";

// Answers every engine error with Default, so a run never waits for an operator. The count later
// decides whether a rebuild that was given up had an alert to explain it.
class TakeDefault final : public platform::ErrorHandler {
 public:
  platform::Choice handle(const platform::EngineError&) override {
    ++alerts;
    return platform::Choice::use_default;
  }
  int alerts = 0;
};

}  // namespace

// The first text found decides, so the order of the tests ranks the lines when a log holds
// several: a log with kTableConverted counts as rebuilt whatever else it says. The log must cover
// one table, since a match does not tell which table it belongs to.
RepairDid what_the_repair_did(std::string_view log) {
  namespace texts = repair::texts;
  const auto has = [log](std::string_view text) { return log.find(text) != log.npos; };
  if (has(texts::kTableConverted)) return RepairDid::rebuilt;
  if (has(texts::kNotConvertedBecause)) return RepairDid::given_up;
  if (has(texts::kDamagedHeader) || has(texts::kDamagedHeaderLength) ||
      has(texts::kDamagedRecordLength) || has(texts::kMemoDamagedLead) ||
      has(texts::kVersionWithoutMemo) || has(texts::kVersionWithoutField) ||
      has(texts::kDamagedFlags) || has(texts::kDamagedZeros)) {
    return RepairDid::refused_damaged_header;
  }
  if (has(texts::kBackupExists)) return RepairDid::refused_backup_exists;
  if (has(texts::kNotDirectory)) return RepairDid::refused_not_directory;
  if (has(texts::kSpelledTwice)) return RepairDid::refused_spelled_twice;
  if (has(texts::kNotPlainFile)) return RepairDid::refused_not_plain_file;
  if (has(texts::kOtherFormat)) return RepairDid::refused_other_format;
  if (has(texts::kCopyFailed) || has(texts::kEraseFailed)) return RepairDid::failed;
  // Reached when none of the texts above occurs. A new refusal line in the repair needs a test
  // here too, or its table is taken for one left alone.
  return RepairDid::left_alone;
}

RepairDid what_the_check_foretells(repair::TableNeed need) {
  using repair::TableNeed;
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // verdict added later.
  switch (need) {
    case TableNeed::nothing:
    case TableNeed::pass_over:
      return RepairDid::left_alone;
    case TableNeed::rebuild:
    case TableNeed::rebuild_keeping_backup:
      return RepairDid::rebuilt;
    case TableNeed::refuse_damaged_header:
      return RepairDid::refused_damaged_header;
    case TableNeed::refuse_backup_exists:
      return RepairDid::refused_backup_exists;
    case TableNeed::refuse_backup_link:
    case TableNeed::refuse_backup_not_directory:
      return RepairDid::refused_not_directory;
    case TableNeed::refuse_memo_spellings:
    case TableNeed::refuse_table_spellings:
      return RepairDid::refused_spelled_twice;
    case TableNeed::refuse_name_taken:
    case TableNeed::refuse_copy_name_taken:
      return RepairDid::refused_not_plain_file;
    case TableNeed::other_format:  // with repeated names refused, else left alone
      return RepairDid::refused_other_format;
  }
  return RepairDid::failed;
}

bool repair_agrees(repair::TableNeed need, RepairDid did, bool alerted) {
  // No verdict foretells given_up, so it has to be settled before the comparison below. A rebuild
  // verdict with one alert agrees; the same verdict without an alert does not, nor does a refusal
  // verdict with one.
  if (did == RepairDid::given_up) return repair::rebuilds(need) && alerted;
  // This verdict foretells a refusal, but a table of another format may also be passed over
  // without a line. Both outcomes agree with it.
  if (need == repair::TableNeed::other_format && did == RepairDid::left_alone) return true;
  return did == what_the_check_foretells(need);
}

namespace {

// CHECASTRU over company 7 of `disk`, every alert answered Default: the alerts and the
// run-log bytes.
void repair_company(platform::MemoryFileSystem& disk, platform::VirtualClock& clock,
                    bool mend_headers, int& alerts, std::string& log_bytes) {
  platform::ScriptedTerminal terminal(25, 80, clock);
  platform::CallChain chain;
  platform::Console console(terminal, chain);
  CapturedLog log;
  // Console output goes to the captured log and not to the screen, so the log holds the lines that
  // what_the_repair_did searches.
  console.out().set_screen_copy(false);
  console.out().attach_log(&log);
  console.out().set_log_copy(true);
  TakeDefault errors;
  platform::TableEngine tables(disk, errors, clock);
  tables.set_default_directory(kCompany);
  tables.set_search_path(kCompany);
  platform::Context context{console, tables, errors, disk, clock, chain};
  repair::CHECASTRU(context, kVdir, nullptr, nullptr, mend_headers);
  // The handler and the log end with this function, so their results are copied out after the run.
  alerts = errors.alerts;
  log_bytes = log.bytes();
}

}  // namespace

repair::CompanyFinding check_company_7(platform::MemoryFileSystem& disk,
                                       std::uint64_t& mutating_calls) {
  // The counter lies beneath the read-only layer, next to the disk: it counts what gets through
  // that layer, not what the engine merely tried.
  platform::FaultyFileSystem counted(disk);
  platform::ReadOnlyFileSystem read_only(counted);
  platform::NotingErrorHandler noted;
  // A fixed date, the same as in check_then_repair, keeps the result independent of the day the
  // test runs.
  platform::VirtualClock clock({2026, 12, 22});
  platform::TableEngine tables(read_only, noted, clock, platform::TableAccess::read_only);
  tables.set_default_directory(kCompany);
  tables.set_search_path(kCompany);
  repair::CompanyFinding found = repair::check_company(read_only, tables, noted, kVdir);
  mutating_calls = counted.mutating_calls();
  return found;
}

CheckThenRepair check_then_repair(platform::MemoryFileSystem& disk, const std::string& XARQ) {
  CheckThenRepair result;
  platform::VirtualClock clock({2026, 12, 22});
  std::uint64_t mutating_calls = 0;
  // The loop keeps the whole returned CompanyFinding alive, because findings is a data member of
  // that temporary. Going through a function that returns a reference would not.
  for (repair::TableFinding& finding : check_company_7(disk, mutating_calls).findings) {
    // If no finding carries this name, both needs stay at nothing, and the repairs agree only if
    // they left the table alone.
    if (finding.look.XARQ != XARQ) continue;
    result.need = finding.look.need;
    // Without a separate look for mended headers, the plain verdict holds for that repair too.
    result.mending_need = finding.mending_look ? finding.mending_look->need : result.need;
    result.check_alerts = platform::texts_of(finding.alerts);
  }
  // Must be taken before the repair in place changes `disk`. The mending repair works on this
  // copy, so the second repair still finds the unrepaired table.
  platform::MemoryFileSystem mended = disk.snapshot();
  repair_company(mended, clock, true, result.mending_alerts, result.mending_log);
  result.mending_did = what_the_repair_did(result.mending_log);
  repair_company(disk, clock, false, result.alerts, result.log);
  result.did = what_the_repair_did(result.log);
  return result;
}

}  // namespace campofix::test_support
