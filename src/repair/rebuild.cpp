// The steps of one conversion: backup directory, refusal when a backup copy exists,
// verified backup of the table and its memo, the rebuild under a temporary name from the
// original (held open throughout), the refill, and the replacement of the table by a
// rename. The memo file is never rewritten: the rebuilt table refers to its memos.
#include "repair/rebuild.h"

#include <algorithm>
#include <optional>

#include "platform/call_chain.h"
#include "platform/files/program_path.h"
#include "platform/table/table_names.h"
#include "repair/backup.h"
#include "repair/dupl_map.h"
#include "repair/record_copy.h"
#include "repair/repair_paths.h"
#include "repair/repair_texts.h"
#include "repair/replacement.h"
#include "repair/table_need.h"
#include "repair/temporary_files.h"

namespace campofix::repair {
namespace {

using platform::host_child;

bool has_memo_field(const platform::STRU& structure) {
  return std::any_of(structure.begin(), structure.end(),
                     [](const platform::FIELD_DEF& f) { return f.type == "M"; });
}

std::string text(std::string_view a, std::string_view b = {}, std::string_view c = {}) {
  std::string out(a);
  out += b;
  out += c;
  return out;
}

// Steps 5 and 6: the memo first, so that the table's name in the backup directory always
// means a whole backup. A failure leaves the backup directory as it was.
bool take_backup(platform::Context& ctx, const std::string& VDIR, const std::string& XARQ,
                 const TableFiles& files) {
  platform::LineOutput& out = ctx.console.out();
  if (!files.memo.empty()) {
    const bool present = find_ignoring_case(ctx.fs, files.company, files.memo).has_value();
    if (!present || !copy_into(ctx.fs, host_child(files.company, files.memo), files.backup,
                               files.backup_memo)) {
      out.write_line(text(texts::kCopyFailed, backup_check_path(VDIR, files.memo)));
      return false;
    }
  }
  if (!copy_into(ctx.fs, host_child(files.company, XARQ), files.backup, XARQ)) {
    if (!files.memo.empty()) (void)ctx.fs.remove(host_child(files.backup, files.backup_memo));
    out.write_line(text(texts::kCopyFailed, backup_check_path(VDIR, XARQ)));
    return false;
  }
  return true;
}

// Steps 8 to 12 under the temporary name, from the original still open in slot `source`;
// false when the engine gave up (its handler has told why). The rebuilt table is closed
// afterwards; the original stays open, so nobody else can change it before it is replaced.
bool build(platform::Context& ctx, int source, const std::string& XARQ,
           const platform::STRU& VNOVASTRU, DivergenceSink* divergences) {
  platform::TableEngine& tables = ctx.tables;
  const int given_up_before = tables.given_up();
  (void)tables.select_slot(source);
  const std::string original = tables.alias();
  const DUPL_MAP XREGDUPL = BUSC_DUPL(tables.structure());
  // With a memo field the rebuilt table refers to the original's memo file, which stays.
  bool built =
      tables.create(kRebuildTable, VNOVASTRU, false) &&
      (has_memo_field(VNOVASTRU) ? tables.open_sharing_memo(kRebuildTable, kRebuiltAlias, original)
                                 : tables.open(kRebuildTable, true, kRebuiltAlias));
  const int rebuilt = tables.current_slot();
  if (built) {
    if (divergences != nullptr) divergences->begin_table();
    copy_records(tables, {source, rebuilt}, VNOVASTRU, XREGDUPL, XARQ, divergences);
    built = tables.select_slot(rebuilt) && tables.flush();
  }
  (void)tables.select_slot(rebuilt);
  tables.close();
  (void)tables.select_slot(source);
  // A read or write given up on the way means records or values may be missing.
  built = built && tables.given_up() == given_up_before;
  if (!built && divergences != nullptr) divergences->abandon_table();
  return built;
}

}  // namespace

bool CVARQUIVO(platform::Context& ctx, const std::string& VDIR, ScanVars& vars,
               const std::string& XARQ, const platform::STRU& VNOVASTRU,
               DivergenceSink* divergences) {
  platform::CallFrame frame(ctx.chain, "CVARQUIVO");
  platform::LineOutput& out = ctx.console.out();
  const std::string XNOVARQ = backup_copy_path(VDIR, XARQ);

  std::optional<std::string> backup = backup_host_path(ctx.fs, VDIR);
  if (!backup || ctx.fs.kind(*backup) != platform::FileKind::directory) {
    // The new directory's own name must outlast a power cut before any file in it counts.
    if (backup && ctx.fs.make_directory(*backup)) {
      if (const auto company = company_host_path(ctx.fs, VDIR)) {
        (void)ctx.fs.sync_directory(*company);
      }
    }
    out.write_line("");
    out.write_line(text(texts::kDirectoryCreated, backup_directory_path(VDIR)));
    out.write_line(texts::kDirectoryPurpose);
    out.write_line(texts::kOneBlank);
    backup = backup_host_path(ctx.fs, VDIR);
  }

  if (table_need(ctx.fs, VDIR, XARQ, true, vars.VSTRUDUPL, ctx.tables.size_fit()) ==
      TableNeed::refuse_backup_exists) {
    out.write_line("");
    out.write_line(text(texts::kBackupExists, XNOVARQ, texts::kNotConverted));
    out.write_line("");
    return false;
  }

  const bool memo = has_memo_field(ctx.tables.structure());
  const int source = ctx.tables.current_slot();

  const std::optional<std::string> company = company_host_path(ctx.fs, VDIR);
  if (!company || !backup) {
    out.write_line(text(texts::kCopyFailed, backup_check_path(VDIR, XARQ)));
    return false;
  }
  TableFiles files{*company, *backup, XARQ, {}, {}};
  if (memo) {
    const std::string memo_name = platform::memo_name(XARQ);
    // Two memo files that differ only in letter case: which one is this table's cannot be
    // told, so the table is left as it is rather than filled from another table's memos.
    if (count_ignoring_case(ctx.fs, *company, memo_name) > 1) {
      out.write_line(text(texts::kCopyFailed, backup_check_path(VDIR, XARQ)));
      return false;
    }
    files.memo = find_ignoring_case(ctx.fs, *company, memo_name).value_or(memo_name);
    files.backup_memo = find_ignoring_case(ctx.fs, *backup, files.memo).value_or(files.memo);
  }
  if (!take_backup(ctx, VDIR, XARQ, files)) return false;

  TemporaryFiles temporary(ctx.fs);
  temporary.add(files.company, kRebuildTable);
  if (!build(ctx, source, XARQ, VNOVASTRU, divergences)) return false;
  if (!replace_original(ctx.fs, files)) {
    if (divergences != nullptr) divergences->abandon_table();
    out.write_line(text(texts::kEraseFailed, XARQ));
    return false;
  }
  temporary.release();

  out.write_line(texts::kTableConverted);
  ++vars.VCONVERT;
  out.write_line(texts::kOneBlank);
  return true;
}

}  // namespace campofix::repair
