#include "repair/restore.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/call_chain.h"
#include "platform/files/file_tools.h"
#include "platform/files/program_path.h"
#include "platform/table/header_start.h"
#include "platform/table/table_names.h"
#include "repair/analysis.h"
#include "repair/backup.h"
#include "repair/company_tables.h"
#include "repair/control_totals.h"
#include "repair/rebuild.h"
#include "repair/temporary_files.h"

namespace campofix::repair {
namespace {

using platform::Entries;
using platform::host_child;

constexpr std::string_view kInPlaceAlias = "ATUAL";
constexpr std::string_view kCopyAlias = "COPIA";
constexpr std::size_t kChunk = 1 << 20;

// One table file read in order, a chunk at a time.
class TableBytes {
 public:
  TableBytes(platform::FileSystem& fs, const std::string& path) {
    auto file = fs.open(path, platform::OpenMode::read_shared);
    if (!file) return;
    file_ = std::move(file.value());
    auto size = file_->size();
    if (!size) {
      file_.reset();
      return;
    }
    size_ = size.value();
  }
  bool readable() const { return file_ != nullptr; }
  std::uint64_t size() const { return size_; }
  // `count` bytes from `offset` (fewer at the end); nullopt when the read fails.
  std::optional<std::string> read(std::uint64_t offset, std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t done = 0;
    while (done < count) {
      auto got = file_->read_at(offset + done, bytes.data() + done, count - done);
      if (!got) return std::nullopt;
      if (got.value() == 0) break;
      done += got.value();
    }
    bytes.resize(done);
    return bytes;
  }

 private:
  std::unique_ptr<platform::File> file_;
  std::uint64_t size_ = 0;
};

// Compares the records both tables hold, and what follows them.
void compare_records(TableBytes& made, TableBytes& in_place, const platform::HeaderStart& layout,
                     std::uint32_t in_place_count, TableChange& change) {
  const std::uint64_t length = std::max<std::uint32_t>(layout.record_length, 1);
  const std::uint64_t common = std::min(layout.count, in_place_count);
  const std::uint64_t per_chunk = std::max<std::uint64_t>(kChunk / length, 1);
  for (std::uint64_t first = 0; first < common; first += per_chunk) {
    const std::uint64_t records = std::min(per_chunk, common - first);
    const std::uint64_t offset = layout.header_length + first * length;
    const auto a = made.read(offset, static_cast<std::size_t>(records * length));
    const auto b = in_place.read(offset, static_cast<std::size_t>(records * length));
    if (!a || !b || a->size() != b->size()) {
      change.other = true;
      return;
    }
    for (std::uint64_t r = 0; r < records; ++r) {
      const std::size_t at = static_cast<std::size_t>(r * length);
      if (a->compare(at, length, *b, at, length) != 0) ++change.records_changed;
    }
  }
  if (layout.count != in_place_count) return;  // the tails differ in place and length
  const std::uint64_t tail = layout.header_length + common * length;
  const auto a =
      made.read(tail, static_cast<std::size_t>(made.size() - std::min(tail, made.size())));
  const auto b = in_place.read(
      tail, static_cast<std::size_t>(in_place.size() - std::min(tail, in_place.size())));
  if (!a || !b || *a != *b) change.other = true;
}

// The memo file of a table with memo fields, in place and as copied, must be the same bytes.
bool memo_changed(platform::FileSystem& fs, const CompanyDirectories& directories,
                  const std::string& XARQ) {
  const std::string name = platform::memo_name(XARQ);
  const auto in_place =
      platform::find_ignoring_case(fs, *directories.company, name, Entries::plain_files);
  const auto copy =
      platform::find_ignoring_case(fs, *directories.backup, name, Entries::plain_files);
  if (!in_place || !copy) return in_place.has_value() != copy.has_value();
  auto same = platform::same_bytes(fs, host_child(*directories.company, *in_place),
                                   host_child(*directories.backup, *copy));
  return !same || !same.value();
}

bool kind_is(platform::FileSystem& fs, const std::string& path, platform::FileKind kind) {
  auto info = fs.info(path, platform::Links::not_followed);
  return info && info.value().kind == kind;
}

bool plain_file(platform::FileSystem& fs, const std::string& path) {
  return kind_is(fs, path, platform::FileKind::file);
}

// Closes the slots this table's restore opened, writing nothing: only read.
void close_opened(platform::TableEngine& tables, std::initializer_list<int> slots) {
  for (const int slot : slots) {
    if (slot > 0 && tables.select_slot(slot)) tables.close_unsaved();
  }
}

struct Opened {
  int in_place = 0;
  int copy = 0;
};

RestoreResult restore_table(platform::Context& context, const CompanyDirectories& directories,
                            const std::string& XARQ, RestoreChoice choice, Opened& opened) {
  platform::FileSystem& fs = context.fs;
  platform::TableEngine& tables = context.tables;
  const std::string& company = *directories.company;
  const std::string& backup = *directories.backup;
  RestoreResult result;
  result.XARQ = XARQ;
  const auto name = platform::find_ignoring_case(fs, company, XARQ, Entries::plain_files);
  if (!name || !plain_file(fs, host_child(company, *name))) {
    result.need = RestoreNeed::refuse_no_table;
    return result;
  }
  const std::string table = host_child(company, *name);
  const std::string copy = host_child(backup, XARQ);
  auto same = platform::same_bytes(fs, table, copy);
  // The copy itself (restored already, or never replaced): its memo file is the
  // application's business now.
  if (same && same.value()) return result;
  // Another program's format is never written, nor put back over what is in place.
  if (auto start = platform::read_header_start(fs, copy); start) {
    result.version = start.value().version;
    if (!platform::dbase3_version(*result.version)) {
      result.need = RestoreNeed::other_format;
      return result;
    }
  }

  // A link (or anything but a plain file) under a working name is never written through
  // nor removed: the restore does not start, and says which name.
  if (const std::optional<TakenName> taken = taken_temporary_name(fs, directories)) {
    result.need = RestoreNeed::refuse_name_taken;
    result.taken = (taken->in_backup ? std::string(kBackupDirectory) + "/" : "") + taken->name;
    return result;
  }
  // Held open, and so locked, until the copy is in its place: the application cannot write
  // to the table between the comparison and the rename.
  if (fs.open_elsewhere(table) == platform::Holders::some ||
      !tables.open_in(directories.VDIR, *name, true, kInPlaceAlias)) {
    result.need = RestoreNeed::pass_over;
    return result;
  }
  opened.in_place = tables.current_slot();
  if (!tables.open_in(backup_directory_path(directories.VDIR), XARQ, true, kCopyAlias)) {
    result.need = RestoreNeed::failed;
    return result;
  }
  opened.copy = tables.current_slot();
  platform::STRU VNOVASTRU, VSTRUDUPL;
  VALID_ESTRU(tables.structure(), VNOVASTRU, VSTRUDUPL);
  // A copy whose count or tail is wrong was mended by the unattended repair, which alone
  // rebuilds such a table; so is its rebuild made again.
  const bool mend_header = tables.size_fit().repairable();
  if (VSTRUDUPL.empty() && !mend_header) {
    result.need = RestoreNeed::refuse_not_rebuilt;
    return result;
  }
  TemporaryFiles temporary(fs);
  temporary.add(company, kRebuildTable);
  // The rebuild made again is, for a table still the repair's, that table: a dry run keeps in
  // memory only what differs.
  fs.expect_like(host_child(company, std::string(kRebuildTable)), table);
  RebuildTotals totals;
  result.why =
      build_converted_table(context, opened.copy, copy, company, XARQ, directories.VDIR + XARQ,
                            VNOVASTRU, VSTRUDUPL, nullptr, totals, mend_header);
  if (!result.why.empty()) {
    result.need = RestoreNeed::failed;
    return result;
  }
  result.totals = totals;
  result.compared = true;
  const auto made = platform::find_ignoring_case(fs, company, kRebuildTable, Entries::plain_files);
  result.change =
      compare_tables(fs, host_child(company, made.value_or(std::string(kRebuildTable))), table);
  result.change.memo_changed =
      platform::has_memo_field(VNOVASTRU) && memo_changed(fs, directories, XARQ);
  const std::string kept_name = XARQ + std::string(kReplacedSuffix);
  const auto kept = platform::find_ignoring_case(fs, backup, kept_name, Entries::any);
  // A table kept by an earlier restore is replaced only when it holds nothing this rebuild
  // does not: it is the same rebuild.
  const bool kept_free =
      !kept || (plain_file(fs, host_child(backup, *kept)) &&
                !compare_tables(fs, host_child(company, made.value_or(std::string(kRebuildTable))),
                                host_child(backup, *kept))
                     .any());
  temporary.remove_now();
  if (result.change.any() && !choice.force) {
    result.need = RestoreNeed::refuse_changed;
    return result;
  }
  if (!kept_free) {
    result.need = RestoreNeed::refuse_kept_taken;
    return result;
  }
  result.need = result.change.any() ? RestoreNeed::restore_changed : RestoreNeed::restore;
  // The rebuild's totals are the table in place's only while it is unchanged.
  if (result.change.any()) result.totals->after = count_totals(tables, opened.in_place);
  if (choice.dry_run) return result;

  // The rebuild kept first, and only once its name is sure to outlast a power cut is the
  // copy put in its place; either step that fails leaves the table in place as it is.
  const auto kept_copy = copy_into(fs, table, backup, kept.value_or(kept_name));
  if (!kept_copy || !kept_copy.value().durable) {
    result.need = RestoreNeed::failed;
    result.durable = !kept_copy;
    return result;
  }
  const auto put_back = copy_into(fs, copy, company, *name);
  if (!put_back) {
    result.need = RestoreNeed::failed;
    return result;
  }
  result.restored = true;
  result.durable = put_back.value().durable;
  return result;
}

RestoreResult without_restore(const std::string& XARQ, RestoreNeed need) {
  RestoreResult result;
  result.XARQ = XARQ;
  result.need = need;
  return result;
}

// The copy XARQ in the backup directory restored, or passed over when it is no plain file;
// every table it opened closed again.
RestoreResult restore_copy(platform::Context& context, const CompanyDirectories& directories,
                           const std::string& XARQ, RestoreChoice choice) {
  auto entry =
      context.fs.info(host_child(*directories.backup, XARQ), platform::Links::not_followed);
  if (entry && entry.value().kind == platform::FileKind::link) {
    return without_restore(XARQ, RestoreNeed::pass_over_link);
  }
  if (!entry || entry.value().kind != platform::FileKind::file) {
    return without_restore(XARQ, RestoreNeed::pass_over_not_file);
  }
  Opened opened;
  RestoreResult result = restore_table(context, directories, XARQ, choice, opened);
  close_opened(context.tables, {opened.copy, opened.in_place});
  return result;
}

}  // namespace

TableChange compare_tables(platform::FileSystem& fs, const std::string& made,
                           const std::string& in_place) {
  TableChange change;
  TableBytes a(fs, made);
  TableBytes b(fs, in_place);
  if (!a.readable() || !b.readable()) {
    change.other = true;
    return change;
  }
  using platform::kFixedHeader;
  const auto fixed_a = a.read(0, kFixedHeader);
  const auto fixed_b = b.read(0, kFixedHeader);
  const auto start_a = fixed_a ? platform::parse_header_start(*fixed_a) : std::nullopt;
  const auto start_b = fixed_b ? platform::parse_header_start(*fixed_b) : std::nullopt;
  if (!start_a || !start_b) {
    change.other = true;
    return change;
  }
  const platform::HeaderStart& la = *start_a;
  const platform::HeaderStart& lb = *start_b;
  const auto fields_a = a.read(
      kFixedHeader, la.header_length - std::min<std::size_t>(la.header_length, kFixedHeader));
  const auto fields_b = b.read(
      kFixedHeader, lb.header_length - std::min<std::size_t>(lb.header_length, kFixedHeader));
  if (la.header_length != lb.header_length || la.record_length != lb.record_length || !fields_a ||
      !fields_b || *fields_a != *fields_b) {
    change.structure = true;
    return change;
  }
  change.records_added = static_cast<std::int64_t>(lb.count) - static_cast<std::int64_t>(la.count);
  // The version and the reserved bytes; 1 to 3 are the date of the last update.
  using platform::kReservedOffset;
  if (la.version != lb.version ||
      fixed_a->compare(kReservedOffset, kFixedHeader - kReservedOffset, *fixed_b, kReservedOffset,
                       kFixedHeader - kReservedOffset) != 0) {
    change.other = true;
  }
  compare_records(a, b, la, lb.count, change);
  return change;
}

RestoreCompany restore_company(platform::Context& context, const std::string& VDIR,
                               RestoreChoice choice, const NamedChoice* named) {
  platform::CallFrame frame(context.chain, "RESTAURA");
  RestoreCompany result;
  const CompanyDirectories directories = resolve_company(context.fs, VDIR);
  result.link = directories.place == CompanyPlace::link;
  result.no_access = directories.place == CompanyPlace::no_access;
  if (result.link || result.no_access) return result;
  if (!directories.company ||
      context.fs.kind(*directories.company) != platform::FileKind::directory) {
    result.no_directory = true;
    return result;
  }
  const CompanyLock lock =
      lock_company(context.fs, directories, named != nullptr && named->held_by_run);
  result.in_use = lock.in_use;
  // Unlocked, another run could work here unseen: nothing is put back.
  result.no_access = lock.no_access;
  if (result.in_use || result.no_access) return result;
  const bool backup =
      directories.backup && kind_is(context.fs, *directories.backup, platform::FileKind::directory);
  if (named != nullptr) {
    if (backup && !choice.dry_run) {
      remove_leftovers(context.fs, *directories.company, *directories.backup);
    }
    for (const std::string& table : named->tables) {
      const auto copy = backup ? platform::find_ignoring_case(context.fs, *directories.backup,
                                                              table, Entries::any)
                               : std::nullopt;
      if (!copy) {
        result.results.push_back(without_restore(table, RestoreNeed::refuse_no_copy));
        continue;
      }
      result.results.push_back(restore_copy(context, directories, *copy, choice));
    }
    context.tables.close_all();
    return result;
  }
  if (!backup) {
    result.no_backup = true;
    return result;
  }
  if (!choice.dry_run) remove_leftovers(context.fs, *directories.company, *directories.backup);
  auto entries = context.fs.list(*directories.backup);
  if (!entries) {
    result.no_backup = true;
    return result;
  }
  // Every name a copy could have, the ones that are no plain file too: each gets its line.
  std::vector<std::string> names;
  for (const platform::DirEntry& entry : entries.value()) {
    if (!entry.name.starts_with('.') && platform::wildcard_match(kTablePattern, entry.name)) {
      names.push_back(entry.name);
    }
  }
  std::sort(names.begin(), names.end());
  for (const std::string& XARQ : names) {
    result.results.push_back(restore_copy(context, directories, XARQ, choice));
  }
  context.tables.close_all();
  return result;
}

}  // namespace campofix::repair
