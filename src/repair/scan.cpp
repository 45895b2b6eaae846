/*
 * Goes over one company's tables, has those that need it rebuilt or mended, and writes the text
 * report of what was done, refused or passed over. CHECASTRU drives it: it resolves the directory,
 * takes the company's lock, clears leftovers, gets the table names, then looks at each table and
 * picks a refusal, a conversion or silence from the look's need. The helpers turn the look and its
 * size fit into report lines and do not touch the tables. ScanVars carries the current table's
 * structures and the count of conversions, and an optional observer is told the same events as the
 * report.
 */
#include "repair/scan.h"

#include "platform/call_chain.h"
#include "platform/files/named_file.h"
#include "platform/files/program_path.h"
#include "repair/company_tables.h"
#include "repair/memo_mend.h"
#include "repair/rebuild.h"
#include "repair/repair_paths.h"
#include "repair/repair_texts.h"
#include "repair/report_format.h"
#include "repair/table_changes.h"
#include "repair/table_look.h"
#include "repair/temporary_files.h"

namespace campofix::repair {
namespace {

// The formatter takes a signed number, so a value above the largest long long would not print as
// itself; the counts and sizes passed here have to stay below that.
std::string number(std::uint64_t n) { return format_number(static_cast<long long>(n)); }

// What the mend of a count or tail changed, and the end byte a patch put.
void write_mended_header(platform::LineOutput& out, const TableLook& look) {
  // The lead text is built first and `said` records whether a figure followed it, so a table whose
  // changes all belong to other lines gets no bare lead.
  std::string line(texts::kHeaderMended);
  bool said = false;
  for (const ConversionChange change : changes_of(look)) {
    // There is no default: the kinds said elsewhere are listed by name, so a compiler that warns
    // on unhandled enumerators points here when a kind is added.
    switch (change) {
      case ConversionChange::count:
        // The count found in the header goes first, then the whole records the file holds: with a
        // count of 12 and 10 whole records the line gives 12 and then 10.
        line += std::string(texts::kMendedCount) + number(look.fit.count) +
                std::string(texts::kWholeRecords) + number(look.fit.whole);
        said = true;
        break;
      case ConversionChange::tail_cut:
        line += std::string(texts::kBytesCut) + number(look.fit.left_over);
        said = true;
        break;
      case ConversionChange::end_byte:
        line += texts::kEndByteWritten;
        said = true;
        break;
      case ConversionChange::structure:        // said by the structure report
      case ConversionChange::deletion_flags:   // said by the damaged records' lines
      case ConversionChange::memo_references:  // said by the memo file's line
      case ConversionChange::memo_next_free:
      case ConversionChange::memo_file:
      case ConversionChange::date:  // set by every change, as writers do
        break;
    }
  }
  if (said) out.write_line(line);
}

// What the mend of the memo file and of the references changed; `blanked` references set blank.
void write_mended_memos(platform::LineOutput& out, const TableLook& look, std::uint64_t blanked) {
  // Built in the same way as the header's line: several changes join on one line, and `said` keeps
  // the lead from being written alone.
  std::string line(texts::kMemosMended);
  bool said = false;
  for (const ConversionChange change : changes_of(look)) {
    switch (change) {
      case ConversionChange::memo_references:
        line += std::string(texts::kReferencesBlanked) + number(blanked);
        said = true;
        break;
      case ConversionChange::memo_next_free:
        // The old figure comes from the fit, while the new one is worked out again from the memo
        // file's size, so it agrees with the file only while the mend uses the same
        // mended_next_free.
        line += std::string(texts::kMemoNextFree) + number(look.fit.memo.next_free) +
                std::string(texts::kMemoNextFreeNow) + number(mended_next_free(look.fit.memo.size));
        said = true;
        break;
      case ConversionChange::memo_file:
        line += texts::kMemoFileMade;
        said = true;
        break;
      case ConversionChange::structure:
      case ConversionChange::count:
      case ConversionChange::tail_cut:
      case ConversionChange::end_byte:
      case ConversionChange::deletion_flags:
      case ConversionChange::date:
        break;
    }
  }
  // Leaving here also skips the note on the lost memo file, which makes sense only after the line
  // saying what was mended.
  if (!said) return;
  out.write_line(line);
  if (look.mends.new_memo) out.write_line(texts::kMemoLostKept);
}

std::string touched_records(const platform::DamagedRecords& records) {
  return std::string(texts::kMemoRecords) + number(records.count) +
         std::string(texts::kRecordNumbers) + record_numbers(records);
}

std::string damaged_records_line(std::string_view lead, const platform::DamagedRecords& records) {
  return std::string(lead) + number(records.count) + std::string(texts::kRecordNumbers) +
         record_numbers(records);
}

// The line of a kind of damage after a refused table's "Arquivo:" line; "" for the kinds
// the count's line says (a wrong count or tail), which is written once for them.
std::string damage_line(platform::DamageKind kind, const platform::SizeFit& fit) {
  using platform::DamageKind;
  const platform::MemoFit& memo = fit.memo;
  const std::string lead(texts::kMemoDamagedLead);
  // Looks up the records of the kind it is given, so a case passes its own `kind` and lists just
  // the records with that damage.
  const auto touched = [&fit](DamageKind k) { return touched_records(fit.records(k)); };
  switch (kind) {
    case DamageKind::count_above:
    case DamageKind::count_below:
    case DamageKind::partial_record:
    case DamageKind::bytes_after_end:
      // The empty string is a signal: write_damaged_header takes it to mean that the count's line
      // has to speak for this kind.
      return {};
    case DamageKind::header_length:
      return std::string(texts::kDamagedHeaderLength) + number(fit.header_length) +
             std::string(texts::kExpectedSize) + number(fit.header_needed) +
             std::string(fit.terminated ? "" : texts::kNoTerminator);
    case DamageKind::record_length:
      return std::string(texts::kDamagedRecordLength) + number(fit.record_length) +
             std::string(texts::kExpectedSize) + number(fit.record_needed);
    case DamageKind::memo_missing:
      return lead + std::string(texts::kMemoMissing) + touched(kind);
    case DamageKind::memo_other_format:
      // Every format other than FoxPro is named as dBASE IV here, so a further MemoFormat value
      // would need a branch of its own.
      return lead + std::string(texts::kMemoOtherFormat) +
             std::string(memo.format == platform::MemoFormat::foxpro ? texts::kMemoFoxPro
                                                                     : texts::kMemoDbase4) +
             std::string(texts::kMemoOtherFormatEnd) + touched(kind);
    case DamageKind::memo_next_free_in_use:
      return lead + std::string(texts::kMemoNextFree) + number(memo.next_free) +
             std::string(texts::kMemoLargest) + number(memo.largest_used) +
             std::string(texts::kMemoUsedEnd) + number(memo.used_end()) + touched(kind);
    case DamageKind::memo_next_free_past_end:
      // No record list follows: the line compares the memo file's next free block with its number
      // of blocks, and names no record.
      return lead + std::string(texts::kMemoNextFree) + number(memo.next_free) +
             std::string(texts::kMemoBlocks) + number(memo.blocks());
    case DamageKind::memo_past_end:
      // Three figures are set side by side: the largest block referred to, the blocks the file has
      // and its next free block. A reference to block 999 in a file of 3 blocks shows 999 and then
      // 3.
      return std::string(texts::kMemoDamaged) + number(memo.largest) +
             std::string(texts::kMemoBlocks) + number(memo.blocks()) +
             std::string(texts::kMemoNextFree) + number(memo.next_free) + touched(kind);
    case DamageKind::memo_not_number:
      return lead + std::string(texts::kMemoNotNumber) + touched(kind);
    case DamageKind::memo_shared_block:
      return lead + std::string(texts::kMemoShared) + touched(kind);
    case DamageKind::memo_without_end:
      return lead + std::string(texts::kMemoWithoutEnd) + touched(kind);
    case DamageKind::version_byte:
      // Whether the structure has memo fields decides which way the version byte disagrees with
      // it.
      return std::string(fit.memo_fields ? texts::kVersionWithoutMemo
                                         : texts::kVersionWithoutField);
    case DamageKind::bad_flag_records:
      return damaged_records_line(texts::kDamagedFlags, fit.records(kind));
    case DamageKind::zero_records:
      return damaged_records_line(texts::kDamagedZeros, fit.records(kind));
  }
  // Reached only with a value outside the enumerators; the empty result is then treated like a
  // count or tail kind.
  return {};
}

// The lines of the kinds of record damage the fit shows.
void write_damaged_records(platform::LineOutput& out, const platform::SizeFit& fit) {
  // Damage of the other parts is filtered out, as a converted table has it said by the lines on
  // what was mended.
  for (const platform::DamageKind kind : fit.kinds()) {
    if (platform::part_of(kind) == platform::DamagePart::records) {
      out.write_line(damage_line(kind, fit));
    }
  }
}

// The table converted after `look`, whose damage was mended too with look.mends; `totals` of
// the table written, null when only its memo file was.
void write_structure_report(platform::LineOutput& out, const ScanVars& vars, const TableLook& look,
                            const RebuildTotals* totals) {
  out.write_line(std::string(texts::kTable) + vars.XARQ);
  if (look.mends.table()) write_mended_header(out, look);
  std::uint64_t blanked = 0;
  if (totals != nullptr) {
    // The report gives one figure for the table, so the blanked references are added up over its
    // fields: 2 in one and 3 in another give 5. With null totals the sum stays 0.
    for (const FieldTotal& field : totals->after.fields) blanked += field.blanked;
  }
  write_mended_memos(out, look, blanked);
  write_damaged_records(out, look.fit);
  out.write_line("");
  // Without repeated names there are no old and new structures to compare, and the blank line just
  // written already closes the table's block.
  if (vars.VSTRUDUPL.empty()) return;
  // Two entries of the list count as one duplicated field, so 4 entries are reported as 2, while
  // the loop below still names all 4. An odd size rounds down.
  const long long duplicated = static_cast<long long>(vars.VSTRUDUPL.size()) / 2;
  out.write_line(std::string(texts::kFieldsOld) +
                 format_number(static_cast<long long>(vars.VSTRU.size())) +
                 std::string(texts::kFieldsNew) +
                 format_number(static_cast<long long>(vars.VNOVASTRU.size())) +
                 std::string(texts::kFieldsDuplicated) + format_number(duplicated));
  for (const platform::FIELD_DEF& field : vars.VSTRUDUPL) {
    out.write_line(std::string(texts::kDuplicatedField) + field.name);
  }
  out.write_line("");
}

void write_damaged_header(platform::LineOutput& out, const std::string& XARQ,
                          const platform::SizeFit& fit) {
  out.write_line(std::string(texts::kTable) + XARQ);
  // Several count and tail kinds can stand in one fit, and each gives an empty line; this flag
  // lets the first of them write the shared figures and keeps the rest quiet.
  bool count_said = false;
  for (const platform::DamageKind kind : fit.kinds()) {
    const std::string line = damage_line(kind, fit);
    // The count's figures mean nothing where the lengths are wrong.
    if (!line.empty()) {
      out.write_line(line);
    } else if (!count_said && fit.header_in_place() && fit.record_in_place() && !fit.fits()) {
      out.write_line(std::string(texts::kDamagedHeader) + number(fit.count) +
                     std::string(texts::kFileSize) + number(fit.size) +
                     std::string(texts::kExpectedSize) + number(fit.expected));
      count_said = true;
    }
  }
  out.write_line("");
}

// What an interrupted run left: its temporary files.
void clean_up(platform::FileSystem& fs, const CompanyDirectories& directories) {
  // Both directories are dereferenced for the call, so with either one absent nothing is removed.
  if (directories.company && directories.backup) {
    remove_leftovers(fs, *directories.company, *directories.backup);
  }
}

// The company's tables. A directory that is missing (or no directory) holds none; one that
// cannot be read raises the engine's open-error alert (Retry reads it again), and after
// Default a log line says the company was passed over (`readable` false).
std::vector<std::string> list_tables(platform::Context& context,
                                     const CompanyDirectories& directories, bool& readable) {
  readable = true;
  for (;;) {
    // Declared inside the loop so that a retry starts from an empty list and names gathered before
    // a failure are not listed twice.
    std::vector<std::string> names;
    const platform::Status status = list_company_tables(context.fs, directories, names);
    if (status) return names;
    if (context.tables.report_open_error(
            platform::join_program_path(directories.VDIR, kTablePattern), status.os_error())) {
      continue;
    }
    context.console.out().write_line(
        std::string(texts::kDirectoryLead) + platform::shown_path(directories.VDIR) +
        std::string(texts::kNoAccess) + std::string(texts::kNotConverted));
    // An empty list alone would look like a company without tables; this flag lets the observer
    // tell the two apart.
    readable = false;
    return {};
  }
}

}  // namespace

// `divergences`, `observer` and `named` may each be null, and without `named` the directory is
// listed. The early returns for a link, a lock in use or no access come before anything is
// cleaned, listed or converted. After them each table is handled to its end, closing included,
// before the next is looked at.
void CHECASTRU(platform::Context& context, const std::string& VDIR, DivergenceSink* divergences,
               ScanObserver* observer, bool mend_headers, const NamedChoice* named) {
  platform::CallFrame frame(context.chain, "CHECASTRU");
  platform::LineOutput& out = context.console.out();
  ScanVars vars;
  CompanyDirectories directories = resolve_company(context.fs, VDIR);
  // Writes the reason and tells the observer, but does not end the scan: each caller has to return
  // after it.
  const auto passed_over = [&](std::string_view why, PassedOver kind) {
    out.write_line(std::string(texts::kDirectoryLead) + platform::shown_path(VDIR) +
                   std::string(why) + std::string(texts::kNotConverted));
    if (observer != nullptr) observer->company_passed_over(kind);
  };
  // Checked before the lock, so a company reached as a link is left without even a try at locking
  // it.
  if (directories.place == CompanyPlace::link) {
    passed_over(texts::kIsLink, PassedOver::link);
    return;
  }

  // Held while this company is worked on: another run reaching the same directory (from
  // another working directory, through a link) passes it over, and only the holder
  // cleans up temporary files.
  const CompanyLock lock =
      lock_company(context.fs, directories, named != nullptr && named->held_by_run);
  if (lock.in_use) {
    passed_over(texts::kInUse, PassedOver::in_use);
    return;
  }
  // No listing of tables named by path meets the directory that may not be read.
  if (lock.no_access && named != nullptr) {
    passed_over(texts::kNoAccess, PassedOver::no_access);
    return;
  }

  out.write_line(texts::kCheckingStructure);
  out.write_line("");
  // Has to come after the lock and before the first rebuild, so that the temporary files of a run
  // still working, or of this scan's own rebuilds, are not taken for leftovers.
  clean_up(context.fs, directories);
  bool readable = true;
  // Names given by the caller are taken as they are, and `readable` then stays true as no listing
  // was tried.
  vars.VDBF = named != nullptr ? named->tables : list_tables(context, directories, readable);
  if (observer != nullptr) observer->listed(directories, vars.VDBF.size(), readable);
  out.write_line(std::string(texts::kThereAre) +
                 format_number(static_cast<long long>(vars.VDBF.size()), texts::kTableCountWidth) +
                 std::string(texts::kFiles));
  out.write_line("");

  for (const std::string& name : vars.VDBF) {
    const platform::TableProgress shown(context.progress, name);
    const TableLook look =
        look_at_table(context.fs, context.tables, directories, name, mend_headers);
    // The report functions read these copies, so they are set again for each table before anything
    // is written about it.
    vars.XARQ = look.XARQ;
    vars.VSTRU = look.VSTRU;
    vars.VNOVASTRU = look.VNOVASTRU;
    vars.VSTRUDUPL = look.VSTRUDUPL;
    bool converted = false;
    if (look.holders_unknown) {
      out.write_line(std::string(texts::kTableLead) + vars.XARQ +
                     std::string(texts::kHoldersUnknown));
    }
    // Fresh for each table, so that figures and backup methods of the one before cannot be
    // reported for this one.
    RebuildTotals totals;
    BackupMethods methods;
    if (look.need == TableNeed::refuse_damaged_header) {
      write_damaged_header(out, vars.XARQ, look.fit);
    } else if (look.need == TableNeed::other_format) {
      // A rebuild would make it a dBASE III table: refused, said where it would have been.
      if (!look.VSTRUDUPL.empty()) {
        // Said only when repeated names would have called for a rebuild; a table of another format
        // without them passes with no line.
        out.write_line(std::string(texts::kTableLead) + vars.XARQ + ": " +
                       std::string(texts::kOtherFormat) + hex_byte(*look.version) +
                       std::string(texts::kOtherFormatEnd) + std::string(texts::kNotConverted));
      }
    } else if (goes_to_rebuild(look.need) &&
               CVARQUIVO(context, directories, look, divergences, &totals, &methods)) {
      // CVARQUIVO runs only if the need calls for it, by the short circuit above. When it returns
      // false the table is not counted and gets no structure report.
      converted = true;
      ++vars.VCONVERT;
      // A mend of the memo file alone writes no table, so its totals hold nothing to report and
      // null is passed instead.
      write_structure_report(out, vars, look, table_written(look) ? &totals : nullptr);
    }
    // Asked of the methods and not of `converted`, so a copy taken before a conversion that then
    // failed is still told.
    if (observer != nullptr && methods.table) observer->backup_taken(methods);
    if (observer != nullptr) {
      // Told for every table, those refused or left alone too; totals go along only when the table
      // was converted and written.
      observer->table(look, converted, converted && table_written(look) ? &totals : nullptr);
    }
    // Done whatever the outcome, so a table left open by a failed conversion does not stay open
    // while the next one is worked on.
    context.tables.close_all();
  }

  out.write_line("");
  // Counts each successful CVARQUIVO, so a table that had only its memo file mended is included.
  out.write_line(std::string(texts::kConverted) + format_number(vars.VCONVERT));
  out.write_line("");
}

}  // namespace campofix::repair
