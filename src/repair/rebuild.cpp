// The steps of one conversion: backup directory, refusal when a backup copy exists,
// verified backup of the table and its memo, the rebuild under a temporary name from the
// original (held open throughout), the refill, and the replacement of the table by a
// rename. The memo file is never rewritten: the rebuilt table refers to its memos.
#include "repair/rebuild.h"

#include <optional>

#include "platform/call_chain.h"
#include "platform/files/file_tools.h"
#include "platform/files/named_file.h"
#include "platform/files/program_path.h"
#include "platform/table/table_names.h"
#include "repair/backup.h"
#include "repair/backup_beside.h"
#include "repair/dupl_map.h"
#include "repair/header_mend.h"
#include "repair/memo_mend.h"
#include "repair/record_copy.h"
#include "repair/repair_paths.h"
#include "repair/repair_texts.h"
#include "repair/replacement.h"
#include "repair/table_changes.h"
#include "repair/table_look.h"
#include "repair/temporary_files.h"

namespace campofix::repair {
namespace {

// The threads a copy beside the rebuild is checked on: the rebuild's workers are busy
// meanwhile, and each one reads with buffers of its own.
constexpr int kCheckThreads = 2;

using platform::host_child;
using platform::shown_path;

std::string text(std::string_view a, std::string_view b = {}, std::string_view c = {},
                 std::string_view d = {}, std::string_view e = {}) {
  std::string out(a);
  for (std::string_view part : {b, c, d, e}) out += part;
  return out;
}

// A file made to replace another (the rebuilt table, the mended memo file, a new memo file)
// takes the owner, group, mode and access list of the one at host path `like` (the table for a
// new memo file), so the application's own users can still open it, and no one else; false
// when the running user could not.
bool keep_owners(platform::FileSystem& fs, const std::string& like, const std::string& made) {
  auto info = fs.info(like, platform::Links::follow);
  if (!info) return false;
  // Each as far as it goes: an owner that cannot be given still leaves the list to keep.
  const bool attributes = platform::keep_attributes(fs, info.value(), made, false).is_ok();
  return platform::keep_access_list(fs, like, made) && attributes;
}

// The backup directory is no wider than the company directory, so that no one may make or
// replace names in it who may not in the company directory itself; the owner only when
// that cannot be read.
std::uint32_t backup_directory_mode(platform::FileSystem& fs,
                                    const std::optional<std::string>& company) {
  if (!company) return 0700;
  auto info = fs.info(*company, platform::Links::follow);
  return info ? info.value().mode & 0777 : 0700;
}

// Steps 5 and 6 (backup.h); a failure writes its line.
bool backed_up(platform::LineOutput& out, const std::string& VDIR, const BackupOutcome& backup) {
  if (!backup.failed) return true;
  out.write_line(text(texts::kCopyFailed, shown_path(backup_check_path(VDIR, *backup.failed))));
  return false;
}

// Why a rebuild was given up, as the run log says it.
std::string_view why(const platform::TableEngine::Job& job) {
  return job.given_up() ? texts::why_failed(job.failure().cause) : texts::kWhyInputOutput;
}

// The rebuilt table in `slot`, flushed, read back: a difference in the records when its file
// does not hold every record counted as written, whole and flagged blank or "*" as written
// (a write the disk lost leaves zeros), under its header's count and with the end byte after
// them.
std::optional<TotalsDifference> records_not_held(platform::TableEngine& tables, int slot,
                                                 const RebuildTotals& totals) {
  (void)tables.select_slot(slot);
  const std::optional<platform::SizeFit> fit = tables.fit_read_back();
  const std::uint64_t written = totals.after.records;
  using platform::DamageKind;
  const std::uint64_t damaged = fit ? fit->records(DamageKind::bad_flag_records).count +
                                          fit->records(DamageKind::zero_records).count
                                    : 0;
  if (fit && fit->count == written && fit->whole == written && fit->end_byte &&
      fit->left_over == 0 && damaged == 0) {
    return std::nullopt;
  }
  // Held: the records under the count that came back whole and flagged as written.
  const std::uint64_t under_count = fit ? std::min(fit->count, fit->whole) : 0;
  const std::string held =
      fit ? std::to_string(under_count > damaged ? under_count - damaged : 0) : "";
  return TotalsDifference{"", std::to_string(totals.before.records), held};
}

// The line of a table the look refused; "" for a table it hands to the rebuild.
std::string refusal(const std::string& VDIR, const TableLook& look) {
  const std::string lead = text(texts::kTableLead, look.XARQ, ": ");
  const std::string taken = look.taken ? look.taken->name : std::string();
  switch (look.need) {
    case TableNeed::refuse_backup_link:
    case TableNeed::refuse_backup_not_directory:
      return text(lead, shown_path(backup_directory_path(VDIR)), texts::kNotDirectory,
                  texts::kNotConverted);
    case TableNeed::refuse_memo_spellings:
      return text(lead, shown_path(platform::join_program_path(VDIR, look.memo)),
                  texts::kSpelledTwice, texts::kNotConverted);
    case TableNeed::refuse_table_spellings:
      return text(lead, shown_path(platform::join_program_path(VDIR, look.XARQ)),
                  texts::kSpelledTwice, texts::kNotConverted);
    case TableNeed::refuse_name_taken:
    case TableNeed::refuse_copy_name_taken: {
      const std::string shown = look.taken && look.taken->in_backup
                                    ? backup_copy_path(VDIR, taken)
                                    : platform::join_program_path(VDIR, taken);
      return text(lead, shown_path(shown), texts::kNotPlainFile, texts::kNotConverted);
    }
    default:
      return {};
  }
}

// Refused before the backup directory would be made: it is not one, or the table or its
// memos cannot be told apart from another file.
bool refused_before_backup_directory(TableNeed need) {
  return need == TableNeed::refuse_backup_link || need == TableNeed::refuse_backup_not_directory ||
         need == TableNeed::refuse_memo_spellings || need == TableNeed::refuse_table_spellings;
}

}  // namespace

std::string build_rebuilt_table(platform::Context& context, int source, const std::string& XARQ,
                                const std::string& shown, const platform::STRU& VNOVASTRU,
                                DivergenceSink* divergences, RebuildTotals& totals,
                                const DamageMends& mends,
                                const std::function<bool()>& hold_alerts) {
  platform::TableEngine& tables = context.tables;
  platform::TableEngine::Job job(tables);
  if (hold_alerts) job.hold_alerts(hold_alerts);
  (void)tables.select_slot(source);
  const std::string original = tables.alias();
  const DUPL_MAP XREGDUPL = BUSC_DUPL(tables.structure());
  // With a memo field the rebuilt table refers to the original's memo file, which stays; its
  // code page is the original's, by which a reader decodes the text.
  bool built = tables.create_open(kRebuildTable, VNOVASTRU, kRebuiltAlias, original, shown,
                                  tables.code_page());
  const int rebuilt = tables.current_slot();
  RebuildTotals counted;
  if (built) {
    if (divergences != nullptr) divergences->begin_table();
    (void)tables.select_slot(source);
    const platform::MemoFit memo = tables.size_fit().memo;
    const RecordThreads threads{context.jobs > 1 ? context.jobs - 1 : 0,
                                context.record_block_bytes};
    {
      platform::StepMeter copying(context.progress, platform::Step::rebuild);
      copy_records(tables, {source, rebuilt}, VNOVASTRU, XREGDUPL, XARQ, divergences, counted,
                   threads, mends.references ? &memo : nullptr, &copying);
    }
    if (mends.count_or_tail && divergences != nullptr) {
      (void)tables.select_slot(source);
      built = add_cut_rows(tables, XARQ, *divergences);
    }
    built = built && !job.given_up() && tables.select_slot(rebuilt) && tables.flush();
  }
  std::optional<TotalsDifference> difference;
  // Counted as the records were copied, the rebuilt ones from the bytes each record held
  // once made: they prove the merge. That the file holds those records is read back from
  // it: a write the disk took and lost leaves a record missing or a hole of zeros there.
  if (built && !job.given_up()) {
    totals = counted;
    difference = differ_where_kept(totals.before, totals.after);
    if (!difference) difference = records_not_held(tables, rebuilt, totals);
  }
  // A read or write given up on the way means records or values may be missing.
  built = built && !job.given_up() && !difference;
  (void)tables.select_slot(rebuilt);
  if (built) {
    tables.close();
  } else {
    tables.close_unsaved();
  }
  (void)tables.select_slot(source);
  if (!built && divergences != nullptr) divergences->abandon_table();
  if (built) return {};
  if (!difference) return std::string(why(job));
  const std::string_view what = difference->what.empty()  ? texts::kTotalsRecords
                                : difference->what == "*" ? texts::kTotalsDeleted
                                                          : std::string_view(difference->what);
  return text(texts::kWhyTotals, what, texts::kTotalsBefore) + difference->before +
         std::string(texts::kTotalsAfter) + difference->after;
}

std::string build_converted_table(platform::Context& context, int source, const std::string& from,
                                  const std::string& directory, const std::string& XARQ,
                                  const std::string& shown, const platform::STRU& VNOVASTRU,
                                  const platform::STRU& VSTRUDUPL, DivergenceSink* divergences,
                                  RebuildTotals& totals, const DamageMends& mends,
                                  const std::function<bool()>& hold_alerts) {
  if (mends.count_or_tail) {
    (void)context.tables.select_slot(source);
    context.tables.read_whole_records();
  }
  if (VSTRUDUPL.empty() && mends.table()) {
    return build_mended_table(context, source, from, directory, XARQ, mends, divergences, totals,
                              hold_alerts);
  }
  return build_rebuilt_table(context, source, XARQ, shown, VNOVASTRU, divergences, totals, mends,
                             hold_alerts);
}

bool CVARQUIVO(platform::Context& context, CompanyDirectories& directories, const TableLook& look,
               DivergenceSink* divergences, RebuildTotals* totals, BackupMethods* methods) {
  platform::CallFrame frame(context.chain, "CVARQUIVO");
  platform::LineOutput& out = context.console.out();
  const std::string& VDIR = directories.VDIR;
  const std::string& XARQ = look.XARQ;
  const std::optional<std::string>& company = directories.company;
  std::optional<std::string>& backup = directories.backup;

  if (refused_before_backup_directory(look.need)) {
    out.write_line(refusal(VDIR, look));
    return false;
  }
  if (!backup || context.fs.kind(*backup) != platform::FileKind::directory) {
    // The new directory's own name must outlast a power cut before any file in it counts.
    if (backup && context.fs.make_directory(*backup, backup_directory_mode(context.fs, company)) &&
        company) {
      (void)context.fs.sync_directory(*company);
    }
    out.write_line("");
    out.write_line(text(texts::kDirectoryCreated, shown_path(backup_directory_path(VDIR))));
    out.write_line(texts::kDirectoryPurpose);
    out.write_line(texts::kOneBlank);
    // Found again: the name on disk may be another letter case than the one asked for.
    backup = backup_host_path(context.fs, VDIR);
  }
  if (look.need == TableNeed::refuse_backup_exists) {
    out.write_line("");
    out.write_line(
        text(texts::kBackupExists, shown_path(backup_copy_path(VDIR, XARQ)), texts::kNotConverted));
    out.write_line("");
    return false;
  }
  if (!rebuilds(look.need)) {
    out.write_line(refusal(VDIR, look));
    return false;
  }
  // The backup directory is held too before any copy goes in, so that nothing put at its
  // name since (another directory moved there) takes a copy.
  if (!company || !backup || !hold_backup(context.fs, directories)) {
    out.write_line(text(texts::kCopyFailed, shown_path(backup_check_path(VDIR, XARQ))));
    return false;
  }

  // From the look on, another program may change the directories: the copies and the
  // rebuilt table are made under exclusive names and verified, so what it changed fails
  // that step, which writes its own line, and never lands a write elsewhere.
  // The table (and its memo) stays open in the scan's slot from the scan's open until the
  // replacement is done or given up, so that no other program writes to it while its
  // records are copied from it; the caller closes it.
  const int source = context.tables.current_slot();
  // A missing memo file has no copy to take: the backup is the table's alone.
  const TableFiles files{*company, *backup, XARQ, look.fit.memo.missing ? "" : look.memo,
                         look.backup_memo};
  remove_plain_temporaries(context.fs, files.company, files.backup);
  const bool copies = look.need == TableNeed::rebuild;
  std::optional<BackupBeside> beside;
  if (copies && context.jobs > 1) {
    beside.emplace(context.fs, files, context.progress, kCheckThreads);
  } else if (copies) {
    const BackupOutcome taken = take_backups(context.fs, files, context.progress);
    if (methods != nullptr) *methods = taken.methods;
    if (!backed_up(out, VDIR, taken)) return false;
  }

  TemporaryFiles temporary(context.fs);
  temporary.add(files.company, kRebuildTable);
  temporary.add(files.company, kMendedMemo);
  RebuildTotals counted;
  // Beside the copies, the rebuild's alerts, and those of the file its rows go to, wait until
  // the copies are known whole; when a copy failed, the rebuild and its rows are dropped unseen.
  const auto copies_whole = [&beside] { return beside->whole(); };
  if (beside && divergences != nullptr) divergences->hold_alerts(copies_whole);
  const bool table = table_written(look);
  std::string failed;
  if (table) {
    failed = build_converted_table(
        context, source, host_child(files.company, XARQ), files.company, XARQ, VDIR + XARQ,
        look.VNOVASTRU, look.VSTRUDUPL, divergences, counted, look.mends,
        beside ? std::function<bool()>(copies_whole) : std::function<bool()>());
  }
  const std::string memo_path = host_child(files.company, look.memo);
  if (failed.empty() && look.mends.memo()) {
    failed = build_mended_memo(context.fs, files.company, memo_path, look.mends);
  }
  if (beside) {
    if (methods != nullptr) *methods = beside->outcome().methods;
    if (divergences != nullptr) divergences->hold_alerts({});
    if (!backed_up(out, VDIR, beside->outcome())) {
      if (divergences != nullptr && failed.empty()) divergences->abandon_table();
      return false;
    }
  }
  if (totals != nullptr) *totals = counted;
  if (!failed.empty()) {
    out.write_line(text(texts::kTableLead, XARQ, texts::kNotConvertedBecause, failed,
                        texts::kNotConvertedEnd));
    out.write_line(texts::kOneBlank);
    return false;
  }
  const std::string table_path = host_child(files.company, XARQ);
  const bool table_owners =
      !table ||
      keep_owners(context.fs, table_path, host_child(files.company, std::string(kRebuildTable)));
  const bool memo_owners =
      !look.mends.memo() || keep_owners(context.fs, look.mends.new_memo ? table_path : memo_path,
                                        host_child(files.company, std::string(kMendedMemo)));
  const bool owners_kept = table_owners && memo_owners;
  if (divergences != nullptr) divergences->keep_table();
  const std::optional<std::string> unreplaced =
      replace_original(context.fs, files, {table, look.mends.memo() ? look.memo : std::string()});
  if (unreplaced) {
    if (divergences != nullptr) divergences->abandon_table();
    out.write_line(text(texts::kEraseFailed, *unreplaced));
    return false;
  }
  temporary.release();

  if (!owners_kept) out.write_line(text(texts::kTableLead, XARQ, texts::kAttributesLost));
  out.write_line(texts::kTableConverted);
  out.write_line(texts::kOneBlank);
  return true;
}

}  // namespace campofix::repair
