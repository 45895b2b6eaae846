// The refusals are asked in the order in which a conversion would meet them, so a table
// with several reasons is refused for the first (as its run-log line always said).
#include "repair/table_look.h"

#include <vector>

#include "platform/files/program_path.h"
#include "platform/table/header_start.h"
#include "platform/table/table_names.h"
#include "repair/analysis.h"
#include "repair/backup_state.h"

namespace campofix::repair {
namespace {

using platform::Entries;
using platform::FileKind;
using platform::host_child;

// The backup directory's name when it holds anything but a directory: a link (refused
// apart, as the copies would land where it points) or a file, a FIFO, ...
std::optional<TakenName> misplaced_backup_directory(platform::FileSystem& fs,
                                                    const CompanyDirectories& directories) {
  const std::optional<std::string>& backup = directories.backup;
  if (!backup) return std::nullopt;
  auto entry = fs.info(*backup, platform::Links::not_followed);
  if (!entry || entry.value().kind == FileKind::directory) return std::nullopt;
  return TakenName{false, std::string(kBackupDirectory), *backup, entry.value().kind};
}

std::string existing_backup_copy(platform::FileSystem& fs, const CompanyDirectories& directories,
                                 const std::string& XARQ) {
  const std::optional<std::string>& backup = directories.backup;
  if (!backup || fs.kind(*backup) != FileKind::directory) return {};
  const std::optional<std::string> copy =
      platform::find_ignoring_case(fs, *backup, XARQ, Entries::plain_files);
  return copy ? host_child(*backup, *copy) : std::string();
}

// A directory under a name a backup copy is renamed to (any letter case): the rename fails.
std::optional<TakenName> taken_copy_name(platform::FileSystem& fs,
                                         const CompanyDirectories& directories,
                                         const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::optional<TakenName> odd = odd_entry(fs, directories, true, name);
    if (odd && odd->kind == FileKind::directory) return odd;
  }
  return std::nullopt;
}

// The table or its memo file open in another process: some when either is, unknown when
// that cannot be told of either.
platform::Holders holders_of(platform::FileSystem& fs, const std::string& company,
                             const TableLook& look) {
  const platform::Holders table = fs.open_elsewhere(host_child(company, look.XARQ));
  if (table == platform::Holders::some || look.memo.empty() ||
      !platform::find_ignoring_case(fs, company, look.memo, Entries::plain_files)) {
    return table;
  }
  const platform::Holders memo = fs.open_elsewhere(host_child(company, look.memo));
  return memo == platform::Holders::none ? table : memo;
}

// The need of an opened table with duplicated names whose header fits its file.
TableNeed conversion_need(platform::FileSystem& fs, const CompanyDirectories& directories,
                          TableLook& look) {
  if (!directories.company) return TableNeed::pass_over;
  const std::string& company = *directories.company;
  if ((look.taken = misplaced_backup_directory(fs, directories))) {
    return look.taken->kind == FileKind::link ? TableNeed::refuse_backup_link
                                              : TableNeed::refuse_backup_not_directory;
  }
  const bool memo = platform::has_memo_field(look.VSTRU);
  std::vector<std::string> memos;
  if (memo) {
    const std::string name = platform::memo_name(look.XARQ);
    memos = platform::names_ignoring_case(fs, company, name, Entries::plain_files);
    look.memo = memos.empty() ? name : memos.front();
    look.backup_memo = look.memo;
    if (directories.backup) {
      look.backup_memo =
          platform::find_ignoring_case(fs, *directories.backup, look.memo, Entries::plain_files)
              .value_or(look.memo);
    }
  }
  look.backup_copy = existing_backup_copy(fs, directories, look.XARQ);
  TableNeed by_backup = TableNeed::rebuild;
  if (!look.backup_copy.empty()) {
    by_backup = backup_copy(fs, company, *directories.backup, look.XARQ, look.memo) ==
                        BackupCopy::same_as_table
                    ? TableNeed::rebuild_keeping_backup
                    : TableNeed::refuse_backup_exists;
    if (by_backup == TableNeed::refuse_backup_exists) return by_backup;
  }
  if (memos.size() > 1) {
    look.taken = TakenName{false, memos[1], host_child(company, memos[1]), FileKind::file};
    return TableNeed::refuse_memo_spellings;
  }
  for (const std::string& other : directories.spelled_twice) {
    if (other == look.XARQ || !platform::equal_ignoring_case(other, look.XARQ)) continue;
    look.taken = TakenName{false, other, host_child(company, other), FileKind::file};
    return TableNeed::refuse_table_spellings;
  }
  if ((look.taken = taken_temporary_name(fs, directories, look.mends.memo()))) {
    return TableNeed::refuse_name_taken;
  }
  if (by_backup == TableNeed::rebuild) {
    std::vector<std::string> copies{look.XARQ};
    if (memo) copies.push_back(look.backup_memo);
    if ((look.taken = taken_copy_name(fs, directories, copies))) {
      return TableNeed::refuse_copy_name_taken;
    }
  }
  return by_backup;
}

// The version byte: the open table's, or else read from the file itself, so that a table of
// another format that the engine could not open (a field type it lacks, a memo file of
// another kind) is still told apart.
std::optional<std::uint8_t> version_of(platform::FileSystem& fs,
                                       const CompanyDirectories& directories,
                                       const TableLook& look) {
  if (look.opened) return look.fit.version;
  if (!directories.company) return std::nullopt;
  auto start = platform::read_header_start(fs, host_child(*directories.company, look.XARQ));
  if (!start) return std::nullopt;
  return start.value().version;
}

}  // namespace

TableLook look_at_table(platform::FileSystem& fs, platform::TableEngine& tables,
                        const CompanyDirectories& directories, const std::string& XARQ,
                        bool mend_headers) {
  TableLook look;
  look.XARQ = XARQ;
  look.opened =
      tables.open_in("", XARQ, false, {},
                     mend_headers ? platform::MissingMemo::damage : platform::MissingMemo::alert);
  look.VSTRU = tables.structure();
  VALID_ESTRU(look.VSTRU, look.VNOVASTRU, look.VSTRUDUPL);
  look.fit = tables.size_fit();
  look.values = tables.damaged_values();
  look.version = version_of(fs, directories, look);
  if (look.version && !platform::dbase3_version(*look.version)) {
    look.need = TableNeed::other_format;
    return look;
  }
  if (look.opened && mend_headers) look.mends = mends_of(look.fit);
  if (!look.opened) {
    look.need = TableNeed::pass_over;
  } else if (look.VSTRUDUPL.empty() && !look.mends.any()) {
    // What no count and no cut mends is left as it is, and said, where headers are mended.
    look.need =
        mend_headers && look.fit.damaged() ? TableNeed::refuse_damaged_header : TableNeed::nothing;
  } else if (!look.fit.fits() && !look.mends.count_or_tail) {
    look.need = TableNeed::refuse_damaged_header;
  } else {
    look.need = conversion_need(fs, directories, look);
    // The open already met every lock; a program holding the table open without one is
    // looked for only here, for a table the conversion is about to take up.
    if (goes_to_rebuild(look.need)) {
      const platform::Holders holders = holders_of(fs, *directories.company, look);
      if (holders == platform::Holders::some) look.need = TableNeed::pass_over;
      look.holders_unknown = holders == platform::Holders::unknown && rebuilds(look.need);
    }
  }
  return look;
}

}  // namespace campofix::repair
