// The tables are taken in name order, not listing order, so that two checks of the same
// directory print the same lines (a monitoring script compares them).
#include "repair/check_scan.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/files/program_path.h"
#include "platform/table/table_names.h"
#include "repair/company_tables.h"
#include "repair/control_totals.h"
#include "repair/dupl_map.h"
#include "repair/repair_paths.h"
#include "repair/table_changes.h"

namespace campofix::repair {
namespace {

std::vector<DuplicatedName> duplicates_of(const platform::STRU& structure) {
  std::vector<DuplicatedName> out;
  for (const DUPL_ENTRY& entry : BUSC_DUPL(structure)) {
    DuplicatedName name;
    name.name = entry.name;
    for (const int position : entry.positions) {
      name.copies.push_back({position, structure[static_cast<std::size_t>(position - 1)]});
    }
    out.push_back(std::move(name));
  }
  return out;
}

// The company directory's files that may be a table's companions, listed when the first
// table asks and kept by their base name in capitals: a listing for each table would make
// the check of a directory of thousands of damaged tables cost the square of them.
class Companions {
 public:
  Companions(platform::FileSystem& fs, const std::string& company) : fs_(fs), company_(company) {}

  // Files that share the table's base name and are neither the table nor its memo file:
  // the application's indexes, which a rebuild leaves as they are. None while the
  // directory cannot be listed.
  std::vector<std::string> of(const std::string& XARQ) {
    if (!by_base_ && !list()) return {};
    const std::string memo = platform::memo_name(XARQ);
    const auto [first, last] =
        by_base_->equal_range(platform::upper_case(platform::base_name(XARQ)));
    std::vector<std::string> out;
    for (auto found = first; found != last; ++found) {
      if (found->second == XARQ || platform::equal_ignoring_case(found->second, memo)) continue;
      out.push_back(found->second);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  bool list() {
    auto entries = fs_.list(company_);
    if (!entries) return false;
    by_base_.emplace();
    for (const platform::DirEntry& entry : entries.value()) {
      if (entry.kind != platform::FileKind::file || entry.name.find('.') == std::string::npos) {
        continue;
      }
      by_base_->emplace(platform::upper_case(platform::base_name(entry.name)), entry.name);
    }
    return true;
  }

  platform::FileSystem& fs_;
  const std::string& company_;
  std::optional<std::multimap<std::string, std::string>> by_base_;
};

// The control totals of the current table, told to the engine's progress as they are counted.
ControlTotals totals_of(platform::TableEngine& tables) {
  platform::StepMeter counting(tables.progress(), platform::Step::totals);
  return count_totals(tables, tables.current_slot(), &counting);
}

}  // namespace

CompanyFinding check_company(platform::FileSystem& fs, platform::TableEngine& tables,
                             platform::NotingErrorHandler& alerts, const std::string& VDIR,
                             const NamedChoice* named) {
  CompanyFinding company;
  const CompanyDirectories directories = resolve_company(fs, VDIR);
  if (directories.place == CompanyPlace::link) {
    company.directory = directories.host;
    company.link = true;
    return company;
  }
  const std::optional<std::string>& directory = directories.company;
  if (!directory || fs.kind(*directory) != platform::FileKind::directory) return company;
  company.directory = *directory;
  // Tried and let go at once, never held: a check must not make a repair run that starts
  // meanwhile pass the company over.
  if (lock_company(fs, directories).in_use) {
    company.in_use = true;
    return company;
  }
  std::vector<std::string> VDBF;
  if (named != nullptr) {
    VDBF = named->tables;
  } else if (const platform::Status listed = list_company_tables(fs, directories, VDBF); !listed) {
    (void)alerts.take();
    (void)tables.report_open_error(platform::join_program_path(VDIR, kTablePattern),
                                   listed.os_error());
    company.alerts = alerts.take();
    return company;
  }
  company.tables = static_cast<int>(VDBF.size());
  if (named == nullptr) std::sort(VDBF.begin(), VDBF.end());

  Companions companions(fs, *directory);
  for (const std::string& XARQ : VDBF) {
    const platform::TableProgress shown(tables.progress(), XARQ);
    TableFinding table;
    (void)alerts.take();
    // The check's own look judges the values too; --repair's second look needs not.
    tables.judge_values(true);
    table.look = look_at_table(fs, tables, directories, XARQ);
    tables.judge_values(false);
    // What a rebuild must keep, counted while the table is open: the operator compares it
    // with what the repair then reports.
    if (table.look.opened && rebuilds(table.look.need)) {
      table.totals = totals_of(tables);
    }
    table.alerts = alerts.take();
    tables.close_all();
    bool mending_rebuilds = false;  // only --repair rebuilds it, from its whole records
    // A table of another format is left as it is by --repair too: no second look. One that did
    // not open is looked at again as --repair opens it, a missing memo file being damage there.
    const bool unopened = !table.look.opened && table.look.need == TableNeed::pass_over;
    if ((table.look.opened && table.look.fit.damaged() &&
         table.look.need != TableNeed::other_format) ||
        unopened) {
      table.mending_look = look_at_table(fs, tables, directories, XARQ, true);
      const TableLook& mending = *table.mending_look;
      mending_rebuilds =
          !table.totals && mending.opened && rebuilds(mending.need) && table_written(mending);
      if (mending_rebuilds) {
        if (mending.mends.count_or_tail) tables.read_whole_records();
        table.totals = totals_of(tables);
      }
      (void)alerts.take();  // the same open's, said once
      tables.close_all();
    }
    table.duplicates = duplicates_of(table.damage_look().VSTRU);
    if (rebuilds(table.look.need) || mending_rebuilds) table.companions = companions.of(XARQ);
    company.findings.push_back(std::move(table));
  }
  return company;
}

}  // namespace campofix::repair
