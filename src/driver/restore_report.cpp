/*
 * Turns the results of a restore into report lines, totals and exit status bits. Each result's
 * need goes through two mappings: need_words picks its text, and restore_outcome folds it into a
 * coarser outcome that the control totals line, the final counts and the status all use, so these
 * three agree. A company's lines are written from its own results alone, while the total and the
 * status walk the whole list of companies. The functions share no state; what they need comes in
 * as arguments.
 */
#include "driver/restore_report.h"

#include <algorithm>

#include "driver/check_texts.h"
#include "driver/restore_texts.h"
#include "driver/shown_path.h"
#include "driver/totals_text.h"
#include "driver/unattended_texts.h"
#include "platform/program_exit.h"
#include "repair/report_format.h"

namespace campofix::driver {
namespace {

using repair::RestoreNeed;

// Only a count of exactly 1 takes `one`, so 0 reads as a plural. The texts bring their own leading
// space: 3 with kRecordOne and kRecordMany gives "3 registros".
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + std::string(count == 1 ? one : many);
}

// "3 registros a mais, 1 registro alterado, memos alterados"
std::string differences(const repair::TableChange& change) {
  std::vector<std::string> parts;
  if (change.structure) parts.emplace_back(restore_texts::kStructureChanged);
  // The sign picks the word and the magnitude is what gets counted: -3 gives "3 registros a
  // menos". It is negated while still signed, since a negative number cast to size_t would come
  // out as a huge count.
  if (change.records_added != 0) {
    const auto records = static_cast<std::size_t>(change.records_added > 0 ? change.records_added
                                                                           : -change.records_added);
    parts.push_back(
        counted(records, restore_texts::kRecordOne, restore_texts::kRecordMany) +
        std::string(change.records_added > 0 ? restore_texts::kMore : restore_texts::kFewer));
  }
  if (change.records_changed > 0) {
    parts.push_back(counted(static_cast<std::size_t>(change.records_changed),
                            restore_texts::kChangedOne, restore_texts::kChangedMany));
  }
  if (change.memo_changed) parts.emplace_back(restore_texts::kMemoChanged);
  if (change.other) parts.emplace_back(restore_texts::kOtherChanged);
  std::string out;
  // `out` is empty only before the first part, as no part is an empty text, so the comma goes
  // between parts and never leads or trails.
  for (const std::string& part : parts) out += (out.empty() ? "" : ", ") + part;
  return out;
}

// The words of the result's need alone.
std::string need_words(const repair::RestoreResult& result, bool dry_run) {
  // Both names are built before the need is known, as several cases share them. With no memo file
  // put back, memo_kept is nothing but the suffix, which is why memo_words tests memo_put_back
  // before using it.
  const std::string kept = result.XARQ + std::string(repair::kReplacedSuffix);
  const std::string memo_kept = result.memo_put_back + std::string(repair::kReplacedSuffix);
  // What becomes of the memo file beside the table put back.
  const std::string memo_words =
      !result.memo_put_back.empty()
          ? std::string(dry_run ? restore_texts::kMemoWouldKeepAt : restore_texts::kMemoKeptAt) +
                memo_kept
      : result.memo_stays ? std::string(restore_texts::kMemoStays)
                          : std::string();
  // There is no default, so a compiler that checks enum switches can point out a RestoreNeed added
  // without words; the return after the switch serves only values outside the enumerators.
  switch (result.need) {
    case RestoreNeed::nothing:
      return {};
    case RestoreNeed::restore:
      // Only the memo file went back here, so the name told is the one the mended memo file is
      // kept under, not the table's.
      if (!result.table_put_back) {
        return std::string(dry_run ? restore_texts::kWouldRestoreMemo
                                   : restore_texts::kMemoRestored) +
               memo_kept;
      }
      return std::string(dry_run ? restore_texts::kWouldRestore : restore_texts::kRestored) + kept +
             memo_words;
    // The opening text ends in "(" and the kept-at text begins with ")", so the differences must
    // stand between them: "... desde o reparo (1 registro alterado); a tabela ...". Changing one
    // of the two texts means changing the other.
    case RestoreNeed::restore_changed: {
      std::string words = std::string(dry_run ? restore_texts::kWouldRestoreChanged
                                              : restore_texts::kRestoredChanged) +
                          differences(result.change) +
                          std::string(dry_run ? restore_texts::kChangedWouldKeepAt
                                              : restore_texts::kChangedKeptAt) +
                          (result.table_put_back ? kept : memo_kept);
      if (result.table_put_back) words += memo_words;
      if (result.change.memo_changed && result.memo_put_back.empty())
        words += restore_texts::kMemoStays;
      return words;
    }
    case RestoreNeed::refuse_changed:
      return std::string(restore_texts::kRefusedChanged) + differences(result.change) +
             std::string(restore_texts::kForceHint);
    case RestoreNeed::refuse_not_rebuilt:
      return std::string(restore_texts::kRefusedNotRebuilt);
    case RestoreNeed::refuse_no_table:
      return std::string(restore_texts::kRefusedNoTable);
    case RestoreNeed::refuse_no_copy:
      return std::string(restore_texts::kRefusedNoCopy);
    // The name in the way is told when the result carries one; otherwise it is the name the
    // replaced table would have been kept under.
    case RestoreNeed::refuse_kept_taken:
      return std::string(restore_texts::kRefusedKeptTaken) +
             (result.taken.empty() ? kept : result.taken);
    // Unlike the text of the case above, this one does not end in "ok/", so the path in `taken`
    // has to bring its own directory.
    case RestoreNeed::refuse_name_taken:
      return std::string(restore_texts::kRefusedWorkNameTaken) + platform::shown_path(result.taken);
    case RestoreNeed::pass_over:
      return std::string(unattended_texts::kPassedInUse);
    case RestoreNeed::pass_over_link:
      return std::string(restore_texts::kPassedCopyLink);
    case RestoreNeed::pass_over_not_file:
      return std::string(restore_texts::kPassedCopyNotFile);
    // A reason given by the result comes first. Without one, `durable` tells the two remaining
    // failures apart: true means the verified copy failed, false that the table kept in ok may not
    // be on the disk yet.
    case RestoreNeed::failed:
      return std::string(restore_texts::kNotRestored) +
             (!result.why.empty() ? result.why
              : result.durable    ? std::string(restore_texts::kCopyFailedWhy)
                                  : std::string(restore_texts::kKeptNotDurable));
    case RestoreNeed::other_format:
      // A result without a version is shown as byte 0.
      return std::string(check_texts::kOtherFormat) + repair::hex_byte(result.version.value_or(0)) +
             std::string(check_texts::kLeftOtherFormat);
  }
  return {};
}

}  // namespace

RestoreOutcome restore_outcome(const repair::RestoreResult& result) {
  using Outcome = RestoreOutcome;
  switch (result.need) {
    case RestoreNeed::nothing:
      return Outcome::nothing;
    // The need is the same kind of decision with or without --dry-run, so in a dry run this
    // outcome stands for copies that would be restored.
    case RestoreNeed::restore:
    case RestoreNeed::restore_changed:
      return Outcome::restored;
    case RestoreNeed::pass_over:
    case RestoreNeed::pass_over_link:
    case RestoreNeed::pass_over_not_file:
      return Outcome::passed_over;
    case RestoreNeed::refuse_name_taken:
    case RestoreNeed::refuse_changed:
    case RestoreNeed::refuse_not_rebuilt:
    case RestoreNeed::refuse_no_table:
    case RestoreNeed::refuse_no_copy:
    case RestoreNeed::refuse_kept_taken:
    // A failure counts as a refusal, in the totals as well as in the status.
    case RestoreNeed::failed:
      return Outcome::refused;
    case RestoreNeed::other_format:
      return Outcome::other_format;
  }
  return Outcome::nothing;
}

std::string restore_words(const repair::RestoreResult& result, bool dry_run) {
  std::string words = need_words(result, dry_run);
  // `restored` is tested too, because a copy that was not put back for want of a flush already
  // says so through the words of `failed`.
  if (result.restored && !result.durable) words += restore_texts::kNotDurableYet;
  return words;
}

// A missing company directory or a missing backup directory is not part of this; callers test
// those flags themselves.
bool passed_over(const repair::RestoreCompany& company) {
  return company.in_use || company.link || company.no_access;
}

// A refuse_no_copy result stands for a table asked for by path with no file in ok, so three
// results with one of them make two copies.
std::size_t copies_in_backup(const repair::RestoreCompany& company) {
  return static_cast<std::size_t>(
      std::count_if(company.results.begin(), company.results.end(),
                    [](const auto& result) { return result.need != RestoreNeed::refuse_no_copy; }));
}

void write_restored_company(ReportLines& out, const RestoredCompany& company, bool dry_run) {
  // The host path may be empty when it could not be found; the company's name then heads the
  // lines.
  const std::string directory =
      company.directory.empty() ? company.name : shown_host_path(company.directory);
  // Each alert starts with "; ", so the whole string can only follow other text on a line.
  std::string alerts;
  for (const platform::NotedAlert& alert : company.alerts) {
    alerts += "; " + std::string(check_texts::kAlert) + alert.text +
              std::string(unattended_texts::kAnswer);
  }
  const repair::RestoreCompany& found = company.found;
  if (found.no_directory) {
    out.line(company.name + ": " + std::string(check_texts::kNoDirectory));
    return;
  }
  // When more than one flag is set, the first in this order gives the reason: in use, link, no
  // access.
  if (found.in_use || found.link || found.no_access) {
    out.line(directory + ": " +
             std::string(found.in_use ? unattended_texts::kCompanyPassedInUse
                         : found.link ? unattended_texts::kCompanyPassedLink
                                      : unattended_texts::kCompanyPassedNoAccess));
    return;
  }
  if (found.no_backup) {
    out.line(directory + ": " + std::string(restore_texts::kNoBackupDirectory) + alerts);
    return;
  }
  out.line(directory + ": " +
           counted(copies_in_backup(found), restore_texts::kCopyOne, restore_texts::kCopyMany));
  for (const repair::RestoreResult& result : found.results) {
    const std::string words = restore_words(result, dry_run);
    // A copy that needs nothing has no words and gets no line, though the count above includes it.
    if (!words.empty()) out.line(shown_in(directory, result.XARQ) + ": " + words);
    // What goes back, told as the repair tells what it rebuilt: from the table in place to
    // the copy.
    if (result.totals && restore_outcome(result) == RestoreOutcome::restored) {
      out.line(shown_in(directory, result.XARQ) + ": " +
               totals_text(result.totals->after, &result.totals->before));
    }
  }
  // No colon after the directory here, since the alerts bring their own "; ".
  if (!alerts.empty()) out.line(directory + alerts);
}

void write_restore_total(ReportLines& out, const std::vector<RestoredCompany>& companies,
                         bool dry_run, std::size_t refused_paths) {
  // Tables refused by path belong to no company in the list, so their number is where the refusals
  // start.
  std::size_t directories = 0, copies = 0, restored = 0, refused = refused_paths, passed = 0;
  std::size_t other_format = 0;
  for (const RestoredCompany& company : companies) {
    const repair::RestoreCompany& found = company.found;
    if (passed_over(found)) ++passed;
    // A company passed over adds one to `passed` and nothing else; one with no directory adds
    // nothing at all.
    if (found.no_directory || passed_over(found)) continue;
    ++directories;
    copies += copies_in_backup(company.found);
    for (const repair::RestoreResult& result : company.found.results) {
      const RestoreOutcome done = restore_outcome(result);
      // Each comparison adds 0 or 1. A company with the needs restore, refuse_no_copy and
      // pass_over gives 2 copies, 1 restored, 1 refused and 1 passed.
      restored += done == RestoreOutcome::restored;
      refused += done == RestoreOutcome::refused;
      passed += done == RestoreOutcome::passed_over;
      other_format += done == RestoreOutcome::other_format;
    }
  }
  // "a restaurar" reads the same for one or many, so a dry run passes it twice. Tables of another
  // format are mentioned only when there are some.
  out.line(std::string(check_texts::kTotal) +
           counted(directories, check_texts::kDirectoryOne, check_texts::kDirectoryMany) + ", " +
           counted(copies, restore_texts::kCopyOne, restore_texts::kCopyMany) + ", " +
           counted(restored, dry_run ? restore_texts::kToRestoreOne : restore_texts::kRestoredOne,
                   dry_run ? restore_texts::kToRestoreOne : restore_texts::kRestoredMany) +
           ", " + counted(refused, check_texts::kRefusedOne, check_texts::kRefusedMany) + ", " +
           counted(passed, check_texts::kPassedOne, check_texts::kPassedMany) +
           (other_format > 0
                ? ", " + std::to_string(other_format) + std::string(check_texts::kOtherFormatTotal)
                : std::string()));
  if (dry_run) out.line(std::string(restore_texts::kDryRunNothingWritten));
}

int restore_status(const std::vector<RestoredCompany>& companies) {
  // Bits are only ever added, so one restored copy and one refused give kRepaired and kLeftDamaged
  // together, whatever their order.
  int status = platform::exit_status::kNothingToDo;
  for (const RestoredCompany& company : companies) {
    if (passed_over(company.found)) status |= platform::exit_status::kCouldNotLook;
    for (const repair::RestoreResult& result : company.found.results) {
      switch (restore_outcome(result)) {
        case RestoreOutcome::nothing:
        case RestoreOutcome::other_format:
          break;
        case RestoreOutcome::restored:
          status |= platform::exit_status::kRepaired;
          // A table put back that may not outlast a power cut yet is an operational failure.
          if (!result.durable) status |= platform::exit_status::kCouldNotLook;
          break;
        case RestoreOutcome::refused:
          status |= platform::exit_status::kLeftDamaged;
          break;
        case RestoreOutcome::passed_over:
          status |= platform::exit_status::kCouldNotLook;
          break;
      }
    }
  }
  return status;
}

}  // namespace campofix::driver
