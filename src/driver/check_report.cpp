/*
 * Turns the findings of a table check into report lines and keeps the counts behind both the
 * closing line and the yes-or-no questions the header answers. A caller passes in each company's
 * finding; its directory line comes first, then the findings of its tables in the order held. For
 * a table, the free functions above the class build phrases from the plain look and, where there
 * is one, from the look made as a repair would, and the class joins these into lines and raises
 * its counters. The phrase builders keep no state, so the counters change only in the class's own
 * methods. The closing counts are right only once every company and refused path has been
 * reported.
 */
#include "driver/check_report.h"

#include "driver/check_texts.h"
#include "driver/mend_text.h"
#include "driver/shown_path.h"
#include "driver/totals_text.h"
#include "repair/report_format.h"

namespace campofix::driver {
namespace {

// The singular is used for exactly 1, so a count of 0 takes `many`. Both wordings must bring their
// own leading space, since none is put after the number.
std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + std::string(count == 1 ? one : many);
}

// "C(30)", "N(10,2)": the definition as the structure holds it.
std::string definition(const platform::FIELD_DEF& field) {
  // Decimals are written only when they are not zero: an N field of length 10 with 0 decimals
  // gives "N(10)", and with 2 decimals "N(10,2)".
  std::string out = field.type;
  out += '(';
  out += std::to_string(field.length);
  if (field.decimals != 0) {
    out += ',';
    out += std::to_string(field.decimals);
  }
  out += ')';
  return out;
}

// The separator goes before each item but the first, so an empty list gives an empty string and
// one item comes back unchanged. Callers that put a label in the separator must write the first
// item's label themselves.
std::string joined(const std::vector<std::string>& items, const std::string& separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) out += (i == 0 ? "" : separator) + items[i];
  return out;
}

// Each name opens with "; ", so the result can be appended to a verdict as it is, and adds nothing
// when no name is repeated. Copies at position 2 as C(30) and position 5 as C(10) read "2 C(30), 5
// C(10)" after the name and its label.
std::string duplicates(const repair::TableFinding& finding) {
  std::string out;
  for (const repair::DuplicatedName& name : finding.duplicates) {
    out += "; ";
    out += name.name;
    out += check_texts::kCopiesAt;
    for (std::size_t i = 0; i < name.copies.size(); ++i) {
      if (i > 0) out += ", ";
      out += std::to_string(name.copies[i].position);
      out += ' ';
      out += definition(name.copies[i].field);
    }
  }
  return out;
}

// Gives one reason for the refusal, the first that applies: the header length, then the record
// length, then the count against the file's size. The last is reached only with both lengths in
// place.
std::string damaged_header(const platform::SizeFit& fit) {
  if (!fit.header_in_place()) {
    return std::string(check_texts::kWouldRefuseHeaderLength) + std::to_string(fit.header_length) +
           std::string(check_texts::kExpectedSize) + std::to_string(fit.header_needed) +
           std::string(fit.terminated ? "" : check_texts::kNoTerminator);
  }
  if (!fit.record_in_place()) {
    return std::string(check_texts::kWouldRefuseRecordLength) + std::to_string(fit.record_length) +
           std::string(check_texts::kExpectedSize) + std::to_string(fit.record_needed);
  }
  return std::string(check_texts::kWouldRefuseDamaged) + std::to_string(fit.count) +
         std::string(check_texts::kFileSize) + std::to_string(fit.size) +
         std::string(check_texts::kExpectedSize) + std::to_string(fit.expected);
}

// " em 2 registros (10, 57)": the records a kind or a field's values touch.
std::string touching(const platform::DamagedRecords& records) {
  // Starts with the joining words, so it is meant to follow a phrase and not to open a line.
  return std::string(check_texts::kMemoIn) +
         counted(records.count, check_texts::kTouchedOne, check_texts::kTouchedMany) + " (" +
         repair::record_numbers(records) + std::string(check_texts::kRecordsEnd);
}

// A kind of damage as the check's line words it, with the figures that show it.
std::string damage_text(platform::DamageKind kind, const platform::SizeFit& fit) {
  using platform::DamageKind;
  const platform::MemoFit& memo = fit.memo;
  // For the kinds that are traced to records: looks up the records of that kind in the same fit
  // and words them as the end of the phrase.
  const auto touched = [&fit](DamageKind k) { return touching(fit.records(k)); };
  // There is no default, so a compiler can warn when a new kind has no case. Such a kind would
  // fall through to the empty string at the end, which damage_texts still adds to its list,
  // leaving a blank item between two separators.
  switch (kind) {
    case DamageKind::count_above:
      return std::string(check_texts::kCountAbove);
    case DamageKind::count_below:
      return std::string(check_texts::kCountBelow);
    case DamageKind::partial_record:
      return std::string(check_texts::kPartialRecord);
    case DamageKind::bytes_after_end:
      return std::string(check_texts::kBytesAfterEnd);
    case DamageKind::header_length:
      return std::string(check_texts::kHeaderLength) + std::to_string(fit.header_length) +
             std::string(check_texts::kExpectedSize) + std::to_string(fit.header_needed) +
             std::string(fit.terminated ? "" : check_texts::kNoTerminator);
    case DamageKind::record_length:
      return std::string(check_texts::kRecordLength) + std::to_string(fit.record_length) +
             std::string(check_texts::kExpectedSize) + std::to_string(fit.record_needed);
    case DamageKind::memo_missing:
      return std::string(check_texts::kMemoMissing) + touched(kind);
    case DamageKind::memo_other_format:
      // Any format other than FoxPro gets the dBASE IV wording, so a further memo format needs its
      // own branch here.
      return std::string(check_texts::kMemoOtherFormat) +
             std::string(memo.format == platform::MemoFormat::foxpro ? check_texts::kMemoFoxPro
                                                                     : check_texts::kMemoDbase4) +
             std::string(check_texts::kMemoEnd) + touched(kind);
    // Shows the next free block beside the block in use that contradicts it. With next_free 5,
    // largest_used 7 and largest_used_blocks 2, the line gives 5, then 7, then the length as 2
    // with the plural word.
    case DamageKind::memo_next_free_in_use:
      return std::string(check_texts::kMemoNextFreeInUse) + std::to_string(memo.next_free) +
             std::string(check_texts::kMemoInUse) + std::to_string(memo.largest_used) +
             std::string(check_texts::kMemoLength) +
             counted(memo.largest_used_blocks, check_texts::kBlockOne, check_texts::kBlockMany) +
             std::string(check_texts::kMemoEnd) + touched(kind);
    case DamageKind::memo_next_free_past_end:
      // Compares the next free block with the number of blocks in the file. No record numbers
      // follow, unlike the memo kinds around it.
      return std::string(check_texts::kMemoShort) + std::to_string(memo.next_free) +
             std::string(check_texts::kMemoOf) + std::to_string(memo.blocks()) +
             std::string(check_texts::kMemoEnd);
    case DamageKind::memo_past_end:
      return std::string(check_texts::kMemoPastEnd) + std::to_string(memo.largest) +
             std::string(check_texts::kMemoOf) + std::to_string(memo.blocks()) +
             std::string(check_texts::kMemoEnd) + touched(kind);
    case DamageKind::memo_not_number:
      return std::string(check_texts::kMemoNotNumber) + touched(kind);
    case DamageKind::memo_shared_block:
      return std::string(check_texts::kMemoShared) + touched(kind);
    case DamageKind::memo_without_end:
      return std::string(check_texts::kMemoWithoutEnd) + touched(kind);
    case DamageKind::version_byte:
      // The wording depends on which side disagrees: one text for a table that has memo fields,
      // the other for a table that has none.
      return std::string(fit.memo_fields ? check_texts::kVersionWithoutMemo
                                         : check_texts::kVersionWithoutField);
    // The braces are needed: without them the reference declared here would still be in scope at
    // the next case label, and jumping past its initialization does not compile. The count opens
    // this phrase, so the numbers are added directly and not through touching().
    case DamageKind::bad_flag_records: {
      const platform::DamagedRecords& records = fit.records(kind);
      return counted(records.count, check_texts::kBadFlagOne, check_texts::kBadFlagMany) +
             repair::record_numbers(records) + std::string(check_texts::kRecordsEnd);
    }
    case DamageKind::zero_records: {
      const platform::DamagedRecords& records = fit.records(kind);
      return counted(records.count, check_texts::kZeroOne, check_texts::kZeroMany) +
             repair::record_numbers(records) + std::string(check_texts::kRecordsEnd);
    }
  }
  return {};
}

// "VALOR (N) em 2 registros (1, 3); DATA (D) em 1 registro (2)"
std::string damaged_values(const repair::TableLook& look) {
  std::vector<std::string> fields;
  for (const platform::DamagedValues& field : look.values) {
    // Positions count from 1 and VSTRU from 0, so position 1 reads VSTRU[0]. The position must lie
    // between 1 and the size of VSTRU; nothing here checks it, and a 0 would become a huge index
    // after the cast.
    const platform::FIELD_DEF& def = look.VSTRU[static_cast<std::size_t>(field.position - 1)];
    // A floating field is shown as F whatever its type letter holds; the others show that letter.
    fields.push_back(def.name + " (" + std::string(1, field.floating ? 'F' : field.type) + ")" +
                     touching(field.records));
  }
  return joined(fields, "; ");
}

// The kinds of damage the fit shows in `part`, with the figures that show each; empty when
// there are none.
std::vector<std::string> damage_texts(const platform::SizeFit& fit, platform::DamagePart part) {
  // The order is that of fit.kinds(). The table's lines ask for one part at a time, so a kind
  // appears under the part that part_of gives it and under no other.
  std::vector<std::string> out;
  for (const platform::DamageKind kind : fit.kinds()) {
    if (platform::part_of(kind) == part) out.push_back(damage_text(kind, fit));
  }
  return out;
}

// The header's kinds of damage and the figures that show them. Where the record length is
// wrong no record was counted, and no figure of them is given.
std::string header_damage(const std::vector<std::string>& kinds, const platform::SizeFit& fit) {
  // The header's own count comes first, so that the reader can set it against what the file holds:
  // a count of 12 with 10 whole records and 5 bytes left over shows 12, 10 and 5 in that order.
  std::string figures = std::to_string(fit.count);
  if (fit.record_in_place()) {
    figures += std::string(check_texts::kWholeRecords) + std::to_string(fit.whole) +
               std::string(check_texts::kLeftOver) + std::to_string(fit.left_over);
  }
  return std::string(check_texts::kHeaderDamage) + joined(kinds, "; ") +
         std::string(check_texts::kFigures) + figures + std::string(check_texts::kFiguresEnd);
}

// What the run whose look this is would do with the table, as its line says it (the
// duplicated names and the alerts apart).
std::string verdict(const repair::TableLook& look, const std::string& directory,
                    const std::string& alerts) {
  // Empty when the look found no name taken. It is worked out once here because several of the
  // refusals below end with it.
  const std::string taken = look.taken ? shown_host_path(look.taken->host) : std::string();
  // Only `nothing` and `pass_over` use `alerts`; for every other need the caller has to add them
  // itself, as CheckReport::table does. An empty result means there is nothing to say about the
  // table.
  switch (look.need) {
    case repair::TableNeed::nothing:
      return alerts.empty() ? std::string() : std::string(check_texts::kAlert) + alerts;
    case repair::TableNeed::pass_over:
      return alerts.empty() ? std::string(check_texts::kWouldPassInUse)
                            : std::string(check_texts::kWouldPassAlert) + alerts;
    case repair::TableNeed::rebuild:
      return std::string(check_texts::kWouldRebuild);
    case repair::TableNeed::rebuild_keeping_backup:
      return std::string(check_texts::kWouldRebuildKeeping) + shown_host_path(look.backup_copy);
    case repair::TableNeed::refuse_damaged_header:
      return damaged_header(look.fit);
    case repair::TableNeed::refuse_backup_link:
      return std::string(check_texts::kWouldRefuseLink) + taken;
    case repair::TableNeed::refuse_backup_not_directory:
      return std::string(check_texts::kWouldRefuseNotDirectory) + taken;
    case repair::TableNeed::refuse_memo_spellings:
      // Two paths are named, the memo file the look settled on and the other one found, so that
      // both spellings can be seen.
      return std::string(check_texts::kWouldRefuseMemos) + shown_in(directory, look.memo) + ", " +
             taken;
    case repair::TableNeed::refuse_table_spellings:
      return std::string(check_texts::kWouldRefuseTables) + shown_in(directory, look.XARQ) + ", " +
             taken;
    case repair::TableNeed::refuse_copy_name_taken:
      return std::string(check_texts::kWouldRefuseCopyTaken) + taken;
    case repair::TableNeed::refuse_name_taken:
      return std::string(check_texts::kWouldRefuseTaken) + taken;
    case repair::TableNeed::refuse_backup_exists:
      return std::string(check_texts::kWouldRefuse) + shown_host_path(look.backup_copy);
    case repair::TableNeed::other_format:
      // Version byte 0 is shown when the look holds no version.
      return std::string(check_texts::kOtherFormat) + repair::hex_byte(look.version.value_or(0)) +
             std::string(check_texts::kWouldLeaveOtherFormat);
  }
  // Reached only by a need without a case above. CheckReport::table would still count such a table
  // as refused, unless repair::rebuilds accepts the need, so a new need must be handled in both
  // places.
  return std::string();
}

// A table with repeated names that the form's run refuses for its header and --repair
// takes up otherwise: what --repair does, after "; ".
std::string with_repair(const repair::TableFinding& finding, const std::string& directory) {
  const std::optional<repair::TableLook>& mending = finding.mending_look;
  // Nothing is added unless the two looks differ: the plain one must refuse the header and the
  // mending one must exist and not refuse it too. Otherwise the line would repeat the same
  // refusal.
  if (finding.look.need != repair::TableNeed::refuse_damaged_header || !mending ||
      mending->need == repair::TableNeed::refuse_damaged_header) {
    return std::string();
  }
  // The words about mending the header go in only where a rebuild follows. The alerts are passed
  // empty because the caller adds them once for the whole line.
  return "; " + std::string(check_texts::kWithRepair) +
         std::string(repair::rebuilds(mending->need) ? check_texts::kHeaderMendedAnd : "") +
         verdict(*mending, directory, std::string()) +
         (mending->holders_unknown ? "; " + std::string(check_texts::kHoldersUnknown)
                                   : std::string());
}

// A table the form's run passes over (its memo file missing) that --repair opens and takes up.
bool opened_only_by_repair(const repair::TableFinding& finding) {
  const std::optional<repair::TableLook>& mending = finding.mending_look;
  // Both conditions on the mending look matter: a table it opened but would still pass over counts
  // as one whose contents are not known.
  return finding.look.need == repair::TableNeed::pass_over && mending && mending->opened &&
         mending->need != repair::TableNeed::pass_over;
}

// A table without repeated names whose file does not agree with its header, which the form's
// run leaves alone or passes over (its memo file missing): what --repair does with it, after
// kWithRepair; empty for any other.
std::string by_repair(const repair::TableFinding& finding, const std::string& directory) {
  const std::optional<repair::TableLook>& mending = finding.mending_look;
  // Accepts only `nothing` and some `pass_over` tables, while with_repair() accepts only a refused
  // header. The two can therefore never both speak for one table, and the line says what a repair
  // does at most once.
  if ((finding.look.need != repair::TableNeed::nothing && !opened_only_by_repair(finding)) ||
      !mending) {
    return std::string();
  }
  std::string words;
  if (repair::rebuilds(mending->need)) {
    // Only --repair's look saw its repeated names: it rebuilds the table and mends it.
    const bool repeated = !mending->VSTRUDUPL.empty();
    // The plain look reported no repeated names here, so CheckReport::table does not list them,
    // and they have to be added in this place.
    if (repeated) words = verdict(*mending, directory, std::string()) + duplicates(finding);
    const std::string header = mend_changes(*mending);
    const std::string memos = memo_changes(*mending, std::nullopt);
    // Header and memo changes are separate phrases and either may be empty. The separator is
    // written only when something already stands before it, so the text never opens with "; ".
    if (!header.empty()) {
      words += (words.empty() ? "" : "; ") + std::string(check_texts::kWouldMendHeader) + header +
               std::string(check_texts::kWouldMendEnd);
    }
    if (!memos.empty()) {
      words += (words.empty() ? "" : "; ") + std::string(check_texts::kWouldMendMemos) + memos +
               std::string(check_texts::kWouldMendEnd);
    }
    // With repeated names the verdict above has already named the backup copy, so its path is
    // added only for a table that is rebuilt just to mend it.
    words +=
        (mending->need == repair::TableNeed::rebuild_keeping_backup && !repeated
             ? std::string(check_texts::kWouldMendKeeping) + shown_host_path(mending->backup_copy)
             : std::string());
  } else if (mending->need == repair::TableNeed::refuse_damaged_header) {
    // One reason is given even when several parts are damaged: the header goes before the memos,
    // and the records are what is left when neither of those is damaged.
    words = std::string(mending->fit.damaged_in(platform::DamagePart::header)
                            ? check_texts::kWouldRefuseHeader
                        : mending->fit.damaged_in(platform::DamagePart::memo)
                            ? check_texts::kWouldRefuseDamagedMemos
                            : check_texts::kWouldRefuseRecords);
  } else {
    words = verdict(*mending, directory, std::string());
  }
  return std::string(check_texts::kWithRepair) + words +
         (mending->holders_unknown ? "; " + std::string(check_texts::kHoldersUnknown)
                                   : std::string());
}

}  // namespace

void CheckReport::line(const std::string& cp850) { out_.line(cp850); }

void CheckReport::company(const std::string& name, const repair::CompanyFinding& company) {
  // A directory that does not exist gets its line and nothing else: it raises neither the
  // directory count nor the count of places not looked into, so it does not affect
  // could_not_look().
  if (company.directory.empty()) {
    line(name + ": " + std::string(check_texts::kNoDirectory));
    return;
  }
  // Counted before the early returns below, so a directory that is in use, a link or stopped by an
  // alert still appears in the closing totals, along with whatever table count its finding holds.
  ++directories_;
  tables_ += company.tables;
  const std::string directory = shown_host_path(company.directory);
  // When both are set, the line says the company is in use. Either way its tables get no lines,
  // and could_not_look() turns true.
  if (company.in_use || company.link) {
    ++unseen_;
    line(directory + ": " +
         std::string(company.in_use ? check_texts::kCompanyInUse : check_texts::kCompanyLink));
    return;
  }
  if (!company.alerts.empty()) {
    ++unseen_;
    // The first alert is introduced by the text for a company passed over; the separator carries
    // the label for each later one.
    line(directory + ": " + std::string(check_texts::kCompanyPassAlert) +
         joined(platform::texts_of(company.alerts), "; " + std::string(check_texts::kAlert)));
    return;
  }
  line(directory + ": " + counted(company.tables, check_texts::kTableOne, check_texts::kTableMany));
  for (const repair::TableFinding& finding : company.findings) table(directory, finding);
}

void CheckReport::table(const std::string& directory, const repair::TableFinding& finding) {
  const repair::TableLook& look = finding.look;
  const std::string path = shown_in(directory, look.XARQ) + ": ";
  // The first alert has no label yet. Either verdict() or the step near the end of this line's
  // text puts it in front.
  const std::string alerts =
      joined(platform::texts_of(finding.alerts), "; " + std::string(check_texts::kAlert));
  const bool other_format = look.need == repair::TableNeed::other_format;
  if (look.need == repair::TableNeed::pass_over) {
    ++passed_over_;
    // The form's run passes over a table whose memo file is missing; --repair opens it.
    if (!opened_only_by_repair(finding)) ++unknown_;
  }
  if (repair::rebuilds(look.need)) ++rebuild_;
  if (other_format) ++other_format_;
  // What is left after the other needs is a refusal. It makes needs_repair() true just as a
  // rebuild does, because that question adds up the two counters.
  if (look.need != repair::TableNeed::nothing && look.need != repair::TableNeed::pass_over &&
      !repair::rebuilds(look.need) && !other_format) {
    ++refused_;
  }
  std::string said = verdict(look, directory, alerts);
  // Repeated names are listed for every need but these two. For those, by_repair() lists them when
  // only the mending look saw them, so they are never written twice.
  if (look.need != repair::TableNeed::nothing && look.need != repair::TableNeed::pass_over) {
    said += with_repair(finding, directory) + duplicates(finding);
  }
  if (const std::string repairing = by_repair(finding, directory); !repairing.empty()) {
    said += (said.empty() ? "" : "; ") + repairing;
  }
  // These are the two needs for which verdict() has already worked the alerts into its text. The
  // condition must stay in step with it, or alerts would be lost or said twice.
  const bool alerts_said =
      look.need == repair::TableNeed::nothing || look.need == repair::TableNeed::pass_over;
  if (!alerts_said && !alerts.empty()) said += "; " + std::string(check_texts::kAlert) + alerts;
  if (look.holders_unknown) said += "; " + std::string(check_texts::kHoldersUnknown);
  // A table with no verdict, alert or repair to mention gets no line here, but the lines below for
  // damage, values, companions or totals may still follow.
  if (!said.empty()) line(path + said);
  // Its format's own features are no damage of dBASE III's. A table only --repair's look
  // opened (its memo file missing) shows the damage that look found.
  const platform::SizeFit& fit = finding.damage_look().fit;
  if (fit.damaged() && !other_format) {
    // A damaged table raises exactly one of these two, and they decide header_repairable() and
    // header_left_damaged(). The per-part counters below are independent: damage in both the
    // header and the memos adds 1 to each of those, yet still only 1 here.
    ++(fit.repairable() ? damaged_repairable_ : damaged_left_);
    const std::vector<std::string> header = damage_texts(fit, platform::DamagePart::header);
    if (!header.empty()) {
      ++headers_damaged_;
      line(path + header_damage(header, fit));
    }
    const std::vector<std::string> memos = damage_texts(fit, platform::DamagePart::memo);
    if (!memos.empty()) {
      ++memos_damaged_;
      line(path + std::string(check_texts::kMemosDamaged) + joined(memos, "; "));
    }
    const std::vector<std::string> records = damage_texts(fit, platform::DamagePart::records);
    if (!records.empty()) {
      ++records_damaged_;
      line(path + std::string(check_texts::kRecordsDamaged) + joined(records, "; "));
    }
  }
  // Taken from the plain look and counted apart from the damage above, so bad values alone never
  // change what the two damage questions answer.
  if (!look.values.empty()) {
    ++values_damaged_;
    line(path + std::string(check_texts::kValuesDamaged) + damaged_values(look));
  }
  if (!finding.companions.empty()) {
    line(path + std::string(check_texts::kCompanions) + joined(finding.companions, ", "));
  }
  if (finding.totals) line(path + totals_text(*finding.totals, nullptr));
}

// Counts as a place not looked into, so could_not_look() turns true although no directory or table
// is added to the totals.
void CheckReport::refused_path(const std::string& cp850) {
  ++unseen_;
  line(cp850);
}

void CheckReport::working_directory_unreadable() {
  ++unseen_;
  line(std::string(check_texts::kWorkingDirectoryUnreadable));
}

// Prints the counters as they stand, so it belongs after the last company. Directories, tables,
// repeated names and tables passed over are shown even at 0, the others only above 0. The figure
// for repeated names is the sum of its two parts: 3 to rebuild and 1 refused show 4, then 3 and 1.
// Tables that no look opened and places not looked into have no figure of their own here; they
// show only through could_not_look().
void CheckReport::totals() {
  line(std::string(check_texts::kTotal) +
       counted(directories_, check_texts::kDirectoryOne, check_texts::kDirectoryMany) + ", " +
       counted(tables_, check_texts::kTableOne, check_texts::kTableMany) + ", " +
       std::to_string(rebuild_ + refused_) + std::string(check_texts::kWithDuplicates) +
       std::to_string(rebuild_) + std::string(check_texts::kToRebuild) +
       counted(refused_, check_texts::kRefusedOne, check_texts::kRefusedMany) + "), " +
       counted(passed_over_, check_texts::kPassedOne, check_texts::kPassedMany) +
       (headers_damaged_ > 0
            ? ", " + std::to_string(headers_damaged_) + std::string(check_texts::kDamaged)
            : std::string()) +
       (records_damaged_ > 0 ? ", " + std::to_string(records_damaged_) +
                                   std::string(check_texts::kRecordsDamagedTotal)
                             : std::string()) +
       (memos_damaged_ > 0
            ? ", " + std::to_string(memos_damaged_) + std::string(check_texts::kMemosDamagedTotal)
            : std::string()) +
       (values_damaged_ > 0
            ? ", " + std::to_string(values_damaged_) + std::string(check_texts::kValuesDamagedTotal)
            : std::string()) +
       (other_format_ > 0
            ? ", " + std::to_string(other_format_) + std::string(check_texts::kOtherFormatTotal)
            : std::string()));
}

}  // namespace campofix::driver
