/*
 * Decides what a repair does with one table from its open result, structure, repeated names and
 * header fit. table_need passes over a table that did not open, lets need_of_opened weigh the
 * rest, and asks about other processes only when the answer leads to a conversion. The refusals
 * are tested in a fixed order and the first that applies is returned.
 */
#include "repair/table_need.h"

#include "platform/files/program_path.h"
#include "platform/table/field_def.h"
#include "platform/table/table_names.h"
#include "repair/backup_state.h"
#include "repair/repair_paths.h"
#include "repair/temporary_files.h"

namespace campofix::repair {

// Gives the host path in the spelling found on disk, so a copy named clientes.dbf is found for
// CLIENTES.DBF. An unknown backup directory, or something else under its name, counts as no copy.
std::optional<std::string> existing_backup_copy(platform::FileSystem& fs,
                                                const CompanyDirectories& directories,
                                                const std::string& XARQ) {
  const std::optional<std::string>& backup = directories.backup;
  if (!backup || fs.kind(*backup) != platform::FileKind::directory) return std::nullopt;
  const std::optional<std::string> copy =
      platform::find_ignoring_case(fs, *backup, XARQ, platform::Entries::plain_files);
  if (!copy) return std::nullopt;
  return platform::host_child(*backup, *copy);
}

// A copy already there is kept only when it matches the table in place. Any other copy refuses the
// table, and so does an unknown company directory, since then there is nothing to compare the copy
// with.
TableNeed rebuild_need(platform::FileSystem& fs, const CompanyDirectories& directories,
                       const std::string& XARQ, const platform::STRU& VSTRU) {
  if (!existing_backup_copy(fs, directories, XARQ)) return TableNeed::rebuild;
  const bool memo = platform::has_memo_field(VSTRU);
  // directories.backup can be dereferenced here because a copy was found in it above.
  if (directories.company &&
      backup_copy(fs, *directories.company, *directories.backup, XARQ,
                  memo ? platform::memo_name(XARQ) : "") == BackupCopy::same_as_table) {
    return TableNeed::rebuild_keeping_backup;
  }
  return TableNeed::refuse_backup_exists;
}

std::optional<std::string> linked_backup_directory(platform::FileSystem& fs,
                                                   const CompanyDirectories& directories) {
  const std::optional<std::string>& backup = directories.backup;
  if (!backup) return std::nullopt;
  // Following the link would describe its target, and the link itself would go unnoticed. An entry
  // that cannot be read counts as no link.
  auto entry = fs.info(*backup, platform::Links::not_followed);
  if (!entry || entry.value().kind != platform::FileKind::link) return std::nullopt;
  return backup;
}

namespace {

// The table XARQ (structure VSTRU) or its memo file open in another process.
bool held_open_elsewhere(platform::FileSystem& fs, const CompanyDirectories& directories,
                         const std::string& XARQ, const platform::STRU& VSTRU) {
  const std::optional<std::string>& company = directories.company;
  if (!company) return false;
  if (fs.open_elsewhere(platform::host_child(*company, XARQ))) return true;
  if (!platform::has_memo_field(VSTRU)) return false;
  // The memo file is looked up in any letter case; when there is none on disk, nothing can be
  // holding it.
  const std::optional<std::string> memo = platform::find_ignoring_case(
      fs, *company, platform::memo_name(XARQ), platform::Entries::plain_files);
  return memo && fs.open_elsewhere(platform::host_child(*company, *memo));
}

TableNeed need_of_opened(platform::FileSystem& fs, const CompanyDirectories& directories,
                         const std::string& XARQ, const platform::STRU& VSTRU,
                         const platform::STRU& VSTRUDUPL, const platform::SizeFit& fit,
                         bool mend_headers) {
  // With mending on, a repairable header does not refuse the table, and it takes the table on to
  // the checks below even when no name repeats.
  const bool mended = mend_headers && fit.repairable();
  if (VSTRUDUPL.empty() && !mended) {
    // What no count and no cut mends is left as it is, and said, where headers are mended.
    return mend_headers && fit.damaged() ? TableNeed::refuse_damaged_header : TableNeed::nothing;
  }
  // Damage that is not being mended stops a table with repeated names here, before its backups are
  // looked at.
  if (!fit.fits() && !mended) return TableNeed::refuse_damaged_header;
  if (linked_backup_directory(fs, directories)) return TableNeed::refuse_backup_link;
  const TableNeed by_backup = rebuild_need(fs, directories, XARQ, VSTRU);
  if (by_backup == TableNeed::refuse_backup_exists) return by_backup;
  if (directories.company && directories.backup &&
      taken_temporary_name(fs, *directories.company, *directories.backup)) {
    return TableNeed::refuse_name_taken;
  }
  return VSTRUDUPL.empty() ? TableNeed::mend_header : by_backup;
}

}  // namespace

TableNeed table_need(platform::FileSystem& fs, const CompanyDirectories& directories,
                     const std::string& XARQ, bool opened, const platform::STRU& VSTRU,
                     const platform::STRU& VSTRUDUPL, const platform::SizeFit& fit,
                     bool mend_headers) {
  // An unopened table has an empty structure, so without this test it would look like one with no
  // repeated names and nothing to do.
  if (!opened) return TableNeed::pass_over;
  const TableNeed need = need_of_opened(fs, directories, XARQ, VSTRU, VSTRUDUPL, fit, mend_headers);
  // The open already met every lock; a program holding the table open without one is
  // looked for only here, for a table the conversion is about to take up: that look goes
  // through every process of the machine, and a table only read needs none.
  if (goes_to_rebuild(need) && held_open_elsewhere(fs, directories, XARQ, VSTRU)) {
    return TableNeed::pass_over;
  }
  return need;
}

}  // namespace campofix::repair
