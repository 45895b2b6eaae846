#include "repair/restore.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/call_chain.h"
#include "platform/files/file_tools.h"
#include "platform/files/program_path.h"
#include "platform/table/dbf_header.h"
#include "platform/table/header_start.h"
#include "platform/table/table_names.h"
#include "repair/analysis.h"
#include "repair/backup.h"
#include "repair/company_tables.h"
#include "repair/control_totals.h"
#include "repair/damage_mends.h"
#include "repair/memo_mend.h"
#include "repair/rebuild.h"
#include "repair/temporary_files.h"

namespace campofix::repair {
namespace {

using platform::Entries;
using platform::host_child;

constexpr std::string_view kInPlaceAlias = "ATUAL";
constexpr std::string_view kCopyAlias = "COPIA";
// Upper bound of one read while comparing records, 1 MiB; compare_records rounds it down to whole
// records.
constexpr std::size_t kChunk = 1 << 20;

// One table file read in order, a chunk at a time.
class TableBytes {
 public:
  // A failed open or a failed size query leaves file_ null. Callers must ask readable() before
  // read(), which uses file_ unchecked.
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
    // One read_at may deliver less than asked, so the loop goes on until the count is reached or a
    // read gives 0 bytes, the end of the file.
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

// Compares the records both tables hold, each table's from its own header length, and what
// follows them.
void compare_records(TableBytes& made, const platform::HeaderStart& made_start,
                     TableBytes& in_place, const platform::HeaderStart& in_place_start,
                     TableChange& change, platform::Meter* meter) {
  const std::uint64_t length = std::max<std::uint32_t>(made_start.record_length, 1);
  const std::uint64_t common = std::min(made_start.count, in_place_start.count);
  const std::uint64_t per_chunk = std::max<std::uint64_t>(kChunk / length, 1);
  for (std::uint64_t first = 0; first < common; first += per_chunk) {
    const std::uint64_t records = std::min(per_chunk, common - first);
    const auto bytes = static_cast<std::size_t>(records * length);
    const auto a = made.read(made_start.header_length + first * length, bytes);
    const auto b = in_place.read(in_place_start.header_length + first * length, bytes);
    if (!a || !b || a->size() != b->size()) {
      change.other = true;
      return;
    }
    for (std::uint64_t r = 0; r < records; ++r) {
      const std::size_t at = static_cast<std::size_t>(r * length);
      if (a->compare(at, length, *b, at, length) != 0) ++change.records_changed;
    }
    if (meter != nullptr) meter->at(first + records, common);
  }
  if (made_start.count != in_place_start.count) return;  // the tails differ in place and length
  const std::uint64_t tail_a = made_start.header_length + common * length;
  const std::uint64_t tail_b = in_place_start.header_length + common * length;
  const auto a =
      made.read(tail_a, static_cast<std::size_t>(made.size() - std::min(tail_a, made.size())));
  const auto b = in_place.read(
      tail_b, static_cast<std::size_t>(in_place.size() - std::min(tail_b, in_place.size())));
  if (!a || !b || *a != *b) change.other = true;
}

// The header version 1.0.0 wrote for a table it made again, to merge its repeated names or to
// mend its count alike: a new header for the fields as the engine reads them (names
// upper-cased and cut to ten bytes, F written as N), with neither the code-page byte nor any
// byte a writer keeps, and the count and the date of `header`. nullopt when `header` does not
// parse or holds what no new table can.
std::optional<std::string> earlier_header(const std::string& header, std::uint64_t size) {
  auto layout = platform::parse_header(header, size);
  if (!layout || !layout.value().record_in_place()) return std::nullopt;
  const platform::STRU structure = layout.value().structure();
  if (!platform::valid_structure(structure)) return std::nullopt;
  platform::TableLayout earlier = platform::layout_for(structure);
  earlier.count = layout.value().count;
  std::string bytes = platform::build_header(earlier, {});
  bytes.replace(platform::kHeaderUpdateOffset, platform::kHeaderUpdateSize, header,
                platform::kHeaderUpdateOffset, platform::kHeaderUpdateSize);
  return bytes;
}

// The header `in_place` is the header `made` has, but for the date of the last update.
bool same_but_date(const std::string& made, const std::string& in_place) {
  constexpr std::size_t kDateEnd = platform::kHeaderUpdateOffset + 3;
  return made.size() == in_place.size() && made.size() >= platform::kFixedHeader &&
         made.compare(0, platform::kHeaderUpdateOffset, in_place, 0,
                      platform::kHeaderUpdateOffset) == 0 &&
         made.compare(kDateEnd, std::string::npos, in_place, kDateEnd, std::string::npos) == 0;
}

// A table's memo file, by the names it has in place and in the backup directory (each found
// ignoring letter case; none where it is not there).
struct MemoNames {
  std::optional<std::string> in_place;
  std::optional<std::string> copy;
};

MemoNames memo_names(platform::FileSystem& fs, const CompanyDirectories& directories,
                     const std::string& XARQ) {
  const std::string name = platform::memo_name(XARQ);
  return {platform::find_ignoring_case(fs, *directories.company, name, Entries::plain_files),
          platform::find_ignoring_case(fs, *directories.backup, name, Entries::plain_files)};
}

// The memo file in place is not the memo copy, byte for byte (one of them missing: only when
// the other is there).
bool memo_changed(platform::FileSystem& fs, const CompanyDirectories& directories,
                  const MemoNames& memo) {
  if (!memo.in_place || !memo.copy) return memo.in_place.has_value() != memo.copy.has_value();
  auto same = platform::same_bytes(fs, host_child(*directories.company, *memo.in_place),
                                   host_child(*directories.backup, *memo.copy));
  return !same || !same.value();
}

// Asks about the directory entry itself: a link is not taken for the file or directory it points
// to, and an entry whose info cannot be had is of no kind.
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
    // Slot 0 stands for a table that was never opened, which happens when restore_table returns
    // early.
    if (slot > 0 && tables.select_slot(slot)) tables.close_unsaved();
  }
}

// Filled in by restore_table as each table opens, so the slots are known to its caller even after
// an early return.
struct Opened {
  int in_place = 0;
  int copy = 0;
};

// A file of the company about to be put back is first kept in the backup directory as
// `kept` (an earlier restore's under that name is replaced only when it holds what this
// restore would keep: the table `like`, byte for byte but the header's date, or the next free
// block's mend of the memo copy `like`), then its copy goes to its place.
struct PutBack {
  std::string in_place;  // host path
  std::string copy;      // host path
  std::string name;      // in the company directory
  std::string kept;      // the name in the backup directory
  bool free = true;      // `kept` holds nothing else
};

PutBack put_back_plan(platform::FileSystem& fs, const std::string& backup, const std::string& like,
                      bool table, const std::string& in_place, const std::string& copy,
                      const std::string& name) {
  const std::string kept_name = name + std::string(kReplacedSuffix);
  const auto kept = platform::find_ignoring_case(fs, backup, kept_name, Entries::any);
  PutBack plan{in_place, copy, name, kept.value_or(kept_name), true};
  if (kept) {
    const std::string at = host_child(backup, *kept);
    if (!plain_file(fs, at)) {
      plan.free = false;
    } else if (table) {
      plan.free = !compare_tables(fs, like, at).any();
    } else {
      // The memo file kept by an earlier restore is the mend of the same copy.
      auto same = next_free_mend_of(fs, at, like);
      plan.free = same && same.value();
    }
  }
  return plan;
}

// What is in place kept, then the copy put back, both told to `progress`; false (with `result`
// saying why) when a step failed, leaving in place what was there.
bool put_back(platform::FileSystem& fs, const std::string& backup, const std::string& company,
              const PutBack& plan, RestoreResult& result, platform::Progress* progress) {
  // The file kept first, and only once its name is sure to outlast a power cut is the copy
  // put in its place.
  const auto kept = copy_into(fs, plan.in_place, backup, plan.kept, progress);
  if (!kept || !kept.value().durable) {
    result.need = RestoreNeed::failed;
    result.durable = !kept;
    return false;
  }
  const auto put = copy_into(fs, plan.copy, company, plan.name, progress);
  if (!put) {
    result.need = RestoreNeed::failed;
    return false;
  }
  result.restored = true;
  result.durable = result.durable && put.value().durable;
  return true;
}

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
  const MemoNames memo = memo_names(fs, directories, XARQ);
  auto same = platform::same_bytes(fs, table, copy);
  // The copy itself (restored already, or never replaced), beside its memo copy or none copied.
  const bool table_is_copy = same && same.value();
  if (table_is_copy && (!memo.copy || !memo_changed(fs, directories, memo))) return result;
  // Another program's format is never written: a copy of one is left as it is beside a table
  // of another format still. Over a dBASE III table in its place, the one version 1.0.0 made of
  // it, it is compared and put back as any copy: the table goes back to its own format.
  if (auto start = platform::read_header_start(fs, copy); start) {
    result.version = start.value().version;
    const auto in_place = platform::read_header_start(fs, table);
    if (!platform::dbase3_version(*result.version) &&
        (!in_place || !platform::dbase3_version(in_place.value().version))) {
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
  // Without its memo copy where the repair found the memo file missing and made it anew.
  if (!tables.open_in(backup_directory_path(directories.VDIR), XARQ, true, kCopyAlias,
                      platform::MissingMemo::damage)) {
    result.need = RestoreNeed::failed;
    return result;
  }
  opened.copy = tables.current_slot();
  platform::STRU VNOVASTRU, VSTRUDUPL;
  VALID_ESTRU(tables.structure(), VNOVASTRU, VSTRUDUPL);
  // A copy whose count, tail or memo file --repair mends was mended by it, which alone mends
  // such a table; so is its conversion made again.
  const DamageMends mends = mends_of(tables.size_fit());
  // Only its memo file differs, and the repair did not mend it: the application's since.
  if (table_is_copy && !mends.next_free) return result;
  if (VSTRUDUPL.empty() && !mends.any()) {
    result.need = RestoreNeed::refuse_not_rebuilt;
    return result;
  }
  TemporaryFiles temporary(fs);
  temporary.add(company, kRebuildTable);
  // The table the copy already (a mend of the memo file alone, or a restore cut short after
  // it put the table back): only the memo copy is to go back.
  result.table_put_back = !table_is_copy && (!VSTRUDUPL.empty() || mends.table());
  std::string made = copy;
  if (result.table_put_back) {
    // The rebuild made again is, for a table still the repair's, that table: a dry run keeps
    // in memory only what differs.
    fs.expect_like(host_child(company, std::string(kRebuildTable)), table);
    RebuildTotals totals;
    result.why =
        build_converted_table(context, opened.copy, copy, company, XARQ, directories.VDIR + XARQ,
                              VNOVASTRU, VSTRUDUPL, nullptr, totals, mends);
    if (!result.why.empty()) {
      result.need = RestoreNeed::failed;
      return result;
    }
    result.totals = totals;
    const auto found =
        platform::find_ignoring_case(fs, company, kRebuildTable, Entries::plain_files);
    made = host_child(company, found.value_or(std::string(kRebuildTable)));
  }
  result.compared = true;
  {
    platform::StepMeter comparing(context.progress, platform::Step::comparison);
    result.change = compare_tables(fs, made, table, &comparing);
  }
  std::optional<PutBack> memo_back;
  if (mends.next_free && memo.copy) {
    // The memo file in place against what the mend makes of the memo copy.
    const std::string copied = host_child(backup, *memo.copy);
    const std::string in_place = host_child(company, memo.in_place.value_or(*memo.copy));
    const auto mended =
        memo.in_place ? next_free_mend_of(fs, in_place, copied) : platform::Result<bool>(false);
    result.change.memo_changed = !mended || !mended.value();
    memo_back = put_back_plan(fs, backup, copied, false, in_place, copied,
                              memo.in_place.value_or(*memo.copy));
  } else if (mends.new_memo) {
    result.memo_stays = true;
  } else if (platform::has_memo_field(VNOVASTRU)) {
    result.change.memo_changed = memo_changed(fs, directories, memo);
  }
  const PutBack table_back = put_back_plan(fs, backup, made, true, table, copy, *name);
  temporary.remove_now();
  if (result.change.any() && !choice.force) {
    result.need = RestoreNeed::refuse_changed;
    return result;
  }
  const PutBack* const plans[] = {result.table_put_back ? &table_back : nullptr,
                                  memo_back ? &*memo_back : nullptr};
  for (const PutBack* plan : plans) {
    if (plan != nullptr && !plan->free) {
      result.need = RestoreNeed::refuse_kept_taken;
      result.taken = plan->kept;
      return result;
    }
  }
  result.need = result.change.any() ? RestoreNeed::restore_changed : RestoreNeed::restore;
  if (memo_back) result.memo_put_back = memo_back->name;
  // The rebuild's totals are the table in place's only while it is unchanged.
  if (result.change.any() && result.totals) {
    result.totals->after = count_totals(tables, opened.in_place);
  }
  if (choice.dry_run) return result;
  if (result.table_put_back && !put_back(fs, backup, company, table_back, result, context.progress))
    return result;
  if (memo_back && !put_back(fs, backup, company, *memo_back, result, context.progress))
    return result;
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
  const platform::TableProgress shown(context.progress, XARQ);
  Opened opened;
  RestoreResult result = restore_table(context, directories, XARQ, choice, opened);
  close_opened(context.tables, {opened.copy, opened.in_place});
  return result;
}

}  // namespace

TableChange compare_tables(platform::FileSystem& fs, const std::string& made,
                           const std::string& in_place, platform::Meter* meter) {
  TableChange change;
  TableBytes a(fs, made);
  TableBytes b(fs, in_place);
  const auto fixed_a = a.readable() ? a.read(0, platform::kFixedHeader) : std::nullopt;
  const auto fixed_b = b.readable() ? b.read(0, platform::kFixedHeader) : std::nullopt;
  const auto start_a = fixed_a ? platform::parse_header_start(*fixed_a) : std::nullopt;
  const auto start_b = fixed_b ? platform::parse_header_start(*fixed_b) : std::nullopt;
  const auto header_a = start_a ? a.read(0, start_a->header_length) : std::nullopt;
  const auto header_b = start_b ? b.read(0, start_b->header_length) : std::nullopt;
  if (!header_a || !header_b) {
    change.other = true;
    return change;
  }
  const platform::HeaderStart& la = *start_a;
  const platform::HeaderStart& lb = *start_b;
  change.records_added = static_cast<std::int64_t>(lb.count) - static_cast<std::int64_t>(la.count);
  // Version 1.0.0 made a table again with a header of its own; the table it left is still the
  // repair's when its header is that one and its records are the rebuild's.
  const auto earlier = earlier_header(*header_a, a.size());
  if (!same_but_date(*header_a, *header_b) && earlier && same_but_date(*earlier, *header_b) &&
      la.record_length == lb.record_length) {
    compare_records(a, la, b, lb, change, meter);
    return change;
  }
  if (la.header_length != lb.header_length || la.record_length != lb.record_length ||
      header_a->compare(platform::kFixedHeader, std::string::npos, *header_b,
                        platform::kFixedHeader, std::string::npos) != 0) {
    return TableChange{.structure = true};
  }
  // The version and the reserved bytes; 1 to 3 are the date of the last update.
  using platform::kReservedOffset;
  if (la.version != lb.version ||
      header_a->compare(kReservedOffset, platform::kFixedHeader - kReservedOffset, *header_b,
                        kReservedOffset, platform::kFixedHeader - kReservedOffset) != 0) {
    change.other = true;
  }
  compare_records(a, la, b, lb, change, meter);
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
