/*
 * Collects what a repair scan tells about each company and its tables, writes that company's lines
 * once its scan has ended, and later draws the totals line and the exit status from the same
 * results. begin_company opens an entry and end_company closes it; the scan's calls in between
 * write to the last entry of companies_, so one must be open. Alerts wait in a list the report
 * does not own, and the moment they are taken decides whether they belong to a table, to a company
 * or to the run.
 */
#include "driver/repair_report.h"

#include <utility>

#include "driver/check_texts.h"
#include "driver/mend_text.h"
#include "driver/shown_path.h"
#include "driver/totals_text.h"
#include "driver/unattended_texts.h"
#include "platform/program_exit.h"
#include "repair/dupl_map.h"
#include "repair/memo_mend.h"
#include "repair/report_format.h"
#include "repair/scan.h"

namespace campofix::driver {
namespace {

// A count of 0 takes the plural, as in "0 tabelas". No space is added here, so the words passed in
// carry their own leading one.
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + std::string(count == 1 ? one : many);
}

// A list that is not empty gives a string that begins with kAlert; said and write_company count on
// that when they cut the first kAlert off. An empty list gives an empty string.
std::string answered(const std::vector<platform::NotedAlert>& alerts) {
  std::string out;
  for (std::size_t i = 0; i < alerts.size(); ++i) {
    out += (i == 0 ? "" : "; ") + std::string(check_texts::kAlert) + alerts[i].text +
           std::string(unattended_texts::kAnswer);
  }
  return out;
}

// What the mend of a table changed, as the report says it: its header's count or tail, and its
// memo file or references. `totals`, of a table written, count the references set blank.
std::string mended(const repair::TableLook& look, const repair::RebuildTotals* totals) {
  // Stays 0 when no totals came with the table, so memo_changes then hears of no blanked
  // reference.
  std::uint64_t blanked = 0;
  if (totals != nullptr) {
    for (const repair::FieldTotal& field : totals->after.fields) blanked += field.blanked;
  }
  const std::string header = mend_changes(look);
  const std::string memos = memo_changes(look, blanked);
  std::string out;
  if (!header.empty()) {
    // The words on where the cut bytes are kept follow only when bytes were left over and the
    // count or tail was mended. A header whose count went from 3 to 1 with nothing left over ends
    // without them.
    out = std::string(unattended_texts::kHeaderMended) + header +
          std::string(unattended_texts::kMendedEnd) +
          std::string(
              look.fit.left_over > 0 && look.mends.count_or_tail ? unattended_texts::kCutKept : "");
  }
  if (!memos.empty()) {
    // The separator depends on the header having said something, so a table with only its memos
    // mended does not start with "; ".
    out += (out.empty() ? "" : "; ") + std::string(unattended_texts::kMemosMended) + memos +
           std::string(unattended_texts::kMendedEnd) +
           std::string(look.mends.references ? unattended_texts::kReferencesKept : "") +
           std::string(look.mends.new_memo ? unattended_texts::kMemoLostRestore : "");
  }
  return out;
}

// The words for a table, empty when it has nothing to say.
std::string said(const TableResult& table) {
  using repair::TableNeed;
  switch (table.look.need) {
    case TableNeed::nothing:
      return answered(table.alerts);
    case TableNeed::pass_over:
      // No alert means the table was in use. With alerts, kPassedAlert already leads into the
      // first one, so that one's kAlert is cut off, while a second alert keeps its own. The cut
      // stays in bounds because the list is not empty here.
      return table.alerts.empty() ? std::string(unattended_texts::kPassedInUse)
                                  : std::string(unattended_texts::kPassedAlert) +
                                        answered(table.alerts).substr(check_texts::kAlert.size());
    case TableNeed::rebuild:
    case TableNeed::rebuild_keeping_backup: {
      const repair::RebuildTotals* totals = table.totals ? &*table.totals : nullptr;
      if (table.look.VSTRUDUPL.empty()) {  // taken up only to mend its damage
        if (table.converted) return mended(table.look, totals);
        // When both were due, the count or tail is named and the memos are not.
        return std::string(table.look.mends.count_or_tail ? unattended_texts::kHeaderNotMended
                                                          : unattended_texts::kMemosNotMended);
      }
      // Repeated names were the main task here, so mended damage is only an addition, and is
      // mentioned only if the rebuild went through.
      if (!table.converted) return std::string(unattended_texts::kNotRebuilt);
      const std::string mends = mended(table.look, totals);
      return std::string(table.look.need == TableNeed::rebuild
                             ? unattended_texts::kRebuilt
                             : unattended_texts::kRebuiltKeeping) +
             (mends.empty() ? std::string() : "; " + mends);
    }
    case TableNeed::refuse_backup_exists:
      return std::string(unattended_texts::kRefusedBackupExists);
    case TableNeed::refuse_backup_link:
      return std::string(unattended_texts::kRefusedBackupLink);
    case TableNeed::refuse_backup_not_directory:
      return std::string(unattended_texts::kRefusedNotDirectory);
    case TableNeed::refuse_memo_spellings:
      return std::string(unattended_texts::kRefusedMemoSpellings);
    case TableNeed::refuse_table_spellings:
      return std::string(unattended_texts::kRefusedTableSpellings);
    case TableNeed::refuse_copy_name_taken:
      return std::string(unattended_texts::kRefusedCopyNameTaken);
    case TableNeed::refuse_name_taken:
      return std::string(unattended_texts::kRefusedNameTaken);
    case TableNeed::refuse_damaged_header:
      // One cause is named even when several parts are damaged: the header first, then the memo,
      // and the records for whatever remains.
      if (table.look.fit.damaged_in(platform::DamagePart::header)) {
        return std::string(unattended_texts::kRefusedDamagedHeader);
      }
      return std::string(table.look.fit.damaged_in(platform::DamagePart::memo)
                             ? unattended_texts::kRefusedDamagedMemos
                             : unattended_texts::kRefusedDamagedRecords);
    case TableNeed::other_format:
      // A look that holds no version is printed as byte 0.
      return std::string(check_texts::kOtherFormat) +
             repair::hex_byte(table.look.version.value_or(0)) +
             std::string(check_texts::kLeftOtherFormat);
  }
  // Every case above returns, so only a need outside the listed values gets here; the empty string
  // makes write_company leave the table's line out.
  return {};
}

}  // namespace

// Both rebuild needs depend on converted: a table rebuilt or only mended counts as rebuilt, and
// one that was due but not converted counts as left_damaged, like the refused. totals and status
// both ask here, so the counts and the exit status agree on each table.
TableOutcome TableResult::outcome() const {
  using repair::TableNeed;
  switch (look.need) {
    case TableNeed::nothing:
      return TableOutcome::nothing;
    case TableNeed::pass_over:
      return TableOutcome::passed_over;
    case TableNeed::rebuild:
    case TableNeed::rebuild_keeping_backup:
      return converted ? TableOutcome::rebuilt : TableOutcome::left_damaged;
    case TableNeed::refuse_backup_exists:
    case TableNeed::refuse_backup_link:
    case TableNeed::refuse_backup_not_directory:
    case TableNeed::refuse_memo_spellings:
    case TableNeed::refuse_table_spellings:
    case TableNeed::refuse_name_taken:
    case TableNeed::refuse_copy_name_taken:
    case TableNeed::refuse_damaged_header:
      return TableOutcome::left_damaged;
    case TableNeed::other_format:
      return TableOutcome::other_format;
  }
  return TableOutcome::nothing;
}

void RepairReport::line(const std::string& cp850) { out_.line(cp850); }

void RepairReport::begin_company(const std::string& name, const std::string& directory) {
  // Done before the new entry exists, so alerts raised between companies are written as the run's
  // and not charged to the company that starts.
  run_alerts();
  companies_.push_back(CompanyResult{});
  companies_.back().name = name;
  companies_.back().directory = directory;
}

void RepairReport::refused_path(const std::string& cp850) {
  // No TableResult is made for the path, so this counter is what totals and status know of it.
  ++refused_paths_;
  line(cp850);
}

void RepairReport::company_passed_over(repair::PassedOver why) {
  CompanyResult& company = companies_.back();
  // why holds one value, so at most one of the three flags comes out true.
  company.in_use = why == repair::PassedOver::in_use;
  company.link = why == repair::PassedOver::link;
  company.no_access = why == repair::PassedOver::no_access;
}

void RepairReport::listed(const repair::CompanyDirectories& directories, std::size_t tables,
                          bool readable) {
  CompanyResult& company = companies_.back();
  // Only a directory that is really there replaces what begin_company set. A numbered company that
  // does not exist keeps an empty directory, which write_company and totals read as missing.
  if (directories.company && fs_.kind(*directories.company) == platform::FileKind::directory) {
    company.directory = *directories.company;
  }
  company.tables = static_cast<int>(tables);
  company.unreadable = !readable;
  // Taken before the tables are told, so an alert of the listing stays with the company.
  const std::vector<platform::NotedAlert> alerts = alerts_.take();
  company.alerts.insert(company.alerts.end(), alerts.begin(), alerts.end());
}

void RepairReport::table(const repair::TableLook& look, bool converted,
                         const repair::RebuildTotals* totals) {
  // The values follow the order in which TableResult declares its members, so a new member there
  // needs its place here. The exchange hands the backup to this table and empties backup_;
  // otherwise a later table without a backup would show this one's.
  TableResult result{
      look, converted, alerts_.take(), {}, std::nullopt, std::nullopt, std::exchange(backup_, {})};
  if (totals != nullptr) result.totals = *totals;
  for (const repair::DUPL_ENTRY& entry : repair::BUSC_DUPL(look.VSTRU)) {
    repair::DuplicatedName name{entry.name, {}};
    for (const int position : entry.positions) {
      // Positions count from 1 and VSTRU from 0: position 3 is VSTRU[2].
      name.copies.push_back({position, look.VSTRU[static_cast<std::size_t>(position - 1)]});
    }
    result.duplicates.push_back(std::move(name));
  }
  // Without a divergence file the value stays unknown, which differs from the 0 of a table that
  // was not converted.
  if (divergences_ != nullptr) result.divergence_rows = converted ? divergences_->table_rows() : 0;
  companies_.back().results.push_back(std::move(result));
}

void RepairReport::end_company() {
  CompanyResult& company = companies_.back();
  const std::vector<platform::NotedAlert> alerts = alerts_.take();
  company.alerts.insert(company.alerts.end(), alerts.begin(), alerts.end());
  // A company passed over before its listing may have no directory yet. Its name fills the gap, so
  // its line has a beginning and RepairCommand::run_company does not take it for a missing one.
  if (company.passed_over() && company.directory.empty()) company.directory = company.name;
  write_company(company);
}

void RepairReport::write_company(const CompanyResult& company) {
  const std::string directory = shown_host_path(company.directory);
  if (company.in_use || company.link || company.no_access) {
    line(directory + ": " +
         std::string(company.in_use ? unattended_texts::kCompanyPassedInUse
                     : company.link ? unattended_texts::kCompanyPassedLink
                                    : unattended_texts::kCompanyPassedNoAccess));
    return;
  }
  if (company.unreadable) {
    // Cutting kAlert needs at least one alert in the company: substr throws when its start lies
    // past the end of the string.
    line(directory + ": " + std::string(unattended_texts::kCompanyPassedAlert) +
         answered(company.alerts).substr(check_texts::kAlert.size()));
    return;
  }
  // Companies passed over have returned by now, so an empty directory here means that it does not
  // exist.
  if (company.directory.empty()) {
    line(company.name + ": " + std::string(check_texts::kNoDirectory));
  } else {
    line(directory + ": " +
         counted(static_cast<std::size_t>(company.tables), check_texts::kTableOne,
                 check_texts::kTableMany));
  }
  for (const TableResult& table : company.results) {
    std::string words = said(table);
    // For these two needs said has already put the alerts into the words; adding them again would
    // show them twice.
    if (table.look.need != repair::TableNeed::nothing &&
        table.look.need != repair::TableNeed::pass_over && !table.alerts.empty()) {
      words += "; " + answered(table.alerts);
    }
    if (!words.empty()) line(shown_in(directory, table.look.XARQ) + ": " + words);
    if (table.totals)
      line(shown_in(directory, table.look.XARQ) + ": " +
           totals_text(table.totals->before, &table.totals->after));
  }
  if (!company.alerts.empty()) line(directory + ": " + answered(company.alerts));
}

void RepairReport::run_alerts() {
  const std::vector<platform::NotedAlert> alerts = alerts_.take();
  // These alerts belong to no directory, so none is put in front of them.
  if (!alerts.empty()) line(answered(alerts));
  run_alerts_.insert(run_alerts_.end(), alerts.begin(), alerts.end());
}

void RepairReport::divergences(const std::string& summary) {
  if (!summary.empty()) out_.utf8_line(summary);
}

void RepairReport::totals() {
  std::size_t directories = 0, tables = 0, rebuilt = 0, refused = refused_paths_, passed = 0;
  std::size_t other_format = 0;
  for (const CompanyResult& company : companies_) {
    // Counted before the skip below: a company in use, behind a link or without access adds to the
    // passed but not to directories or tables, whereas an unreadable one adds to the passed and to
    // the directories.
    if (company.passed_over()) ++passed;
    if (company.directory.empty() || company.in_use || company.link || company.no_access) continue;
    ++directories;
    tables += static_cast<std::size_t>(company.tables);
    for (const TableResult& table : company.results) {
      const TableOutcome outcome = table.outcome();
      // Each comparison adds 1 or 0. A table with the outcome nothing shows only in the count of
      // tables.
      rebuilt += outcome == TableOutcome::rebuilt;
      refused += outcome == TableOutcome::left_damaged;
      passed += outcome == TableOutcome::passed_over;
      other_format += outcome == TableOutcome::other_format;
    }
  }
  line(std::string(check_texts::kTotal) +
       counted(directories, check_texts::kDirectoryOne, check_texts::kDirectoryMany) + ", " +
       counted(tables, check_texts::kTableOne, check_texts::kTableMany) + ", " +
       counted(rebuilt, unattended_texts::kRebuiltOne, unattended_texts::kRebuiltMany) + ", " +
       counted(refused, check_texts::kRefusedOne, check_texts::kRefusedMany) + ", " +
       counted(passed, check_texts::kPassedOne, check_texts::kPassedMany) +
       (other_format > 0
            ? ", " + std::to_string(other_format) + std::string(check_texts::kOtherFormatTotal)
            : std::string()));
}

int RepairReport::status() const {
  // Outcomes only add bits to this start, so one table rebuilt and one in use end as kRepaired |
  // kCouldNotLook.
  int status = refused_paths_ > 0 ? platform::exit_status::kLeftDamaged
                                  : platform::exit_status::kNothingToDo;
  for (const CompanyResult& company : companies_) {
    if (company.passed_over()) status |= platform::exit_status::kCouldNotLook;
    for (const TableResult& table : company.results) {
      switch (table.outcome()) {
        case TableOutcome::nothing:
        case TableOutcome::other_format:  // looked at; it needs nothing of campofix
          break;
        case TableOutcome::rebuilt:
          status |= platform::exit_status::kRepaired;
          break;
        case TableOutcome::left_damaged:
          status |= platform::exit_status::kLeftDamaged;
          break;
        case TableOutcome::passed_over:
          status |= platform::exit_status::kCouldNotLook;
          break;
      }
    }
  }
  return status;
}

}  // namespace campofix::driver
