/*
 * Builds the JSON reports of the check, repair and restore commands and prints each as one
 * indented document. The three writers take the same path: document() makes the members common to
 * all, a loop over the companies collects an entry for each table or copy and adds up the totals
 * on the way, and write() prints the result. The helpers before them turn one finding, figure or
 * enumerator into its JSON value. Null stands for what does not apply or was not looked at, which
 * keeps it apart from a zero or an empty list. Nothing here changes the tables; it only tells what
 * the run already found or did.
 */
#include "driver/json_report.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "driver/restore_texts.h"
#include "driver/run_log.h"
#include "driver/shown_path.h"
#include "platform/console/cp850.h"
#include "platform/files/file_copy.h"
#include "repair/restore.h"
#include "repair/table_changes.h"

#ifndef CAMPOFIX_VERSION
#error "CAMPOFIX_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace campofix::driver {
namespace {

using nlohmann::json;

// Code page 850 strings have to pass through here before they enter a json value, because the
// library expects its strings to be UTF-8 and checks them when it prints.
json text(const std::string& cp850) { return platform::cp850_to_utf8(cp850); }

json path_of(const std::string& host) {
  // An empty path means there is none, so callers can hand over a backup copy or a kept name
  // without testing it first.
  if (host.empty()) return nullptr;
  return text(shown_host_path(host));
}

// No alerts give an empty array, not null, so a reader can loop over the list without a test. The
// answer is a constant, not something read from the alert.
json alerts_of(const std::vector<platform::NotedAlert>& alerts) {
  json out = json::array();
  for (const platform::NotedAlert& alert : alerts) {
    // The library takes a braced list for an object only when each element is a pair that starts
    // with a string; one element of another shape would turn the whole entry into an array. The
    // other entries built from braces here depend on the same rule.
    out.push_back({{"text", text(alert.text)},
                   {"subsystem", alert.subsystem},
                   {"code", alert.code},
                   {"answer", "Default"}});
  }
  return out;
}

// Nests two levels: an object for each repeated name and, in it, an object for each field that
// carries the name, in the order the scan gave them. The position tells copies with equal names
// apart.
json duplicates_of(const std::vector<repair::DuplicatedName>& names) {
  json out = json::array();
  for (const repair::DuplicatedName& name : names) {
    json copies = json::array();
    for (const repair::FieldCopy& copy : name.copies) {
      copies.push_back({{"position", copy.position},
                        {"name", text(copy.field.name)},
                        {"type", text(copy.field.type)},
                        {"length", copy.field.length},
                        {"decimals", copy.field.decimals}});
    }
    out.push_back({{"name", text(name.name)}, {"copies", std::move(copies)}});
  }
  return out;
}

// The words belong to the report's format and are written out by hand, so renaming an enumerator
// leaves the output as it was. The switch has no default label, which lets a compiler that warns
// about unhandled enumerators point at a new one; the return after it serves only a value outside
// the enumeration.
const char* verdict(repair::TableNeed need) {
  switch (need) {
    case repair::TableNeed::nothing:
      return "nothing";
    case repair::TableNeed::pass_over:
      return "pass_over";
    case repair::TableNeed::rebuild:
      return "rebuild";
    case repair::TableNeed::rebuild_keeping_backup:
      return "rebuild_keeping_backup";
    case repair::TableNeed::refuse_backup_exists:
      return "refuse_backup_exists";
    case repair::TableNeed::refuse_backup_link:
      return "refuse_backup_link";
    case repair::TableNeed::refuse_backup_not_directory:
      return "refuse_backup_not_directory";
    case repair::TableNeed::refuse_memo_spellings:
      return "refuse_memo_spellings";
    case repair::TableNeed::refuse_table_spellings:
      return "refuse_table_spellings";
    case repair::TableNeed::refuse_name_taken:
      return "refuse_name_taken";
    case repair::TableNeed::refuse_copy_name_taken:
      return "refuse_copy_name_taken";
    case repair::TableNeed::refuse_damaged_header:
      return "refuse_damaged_header";
    case repair::TableNeed::other_format:
      return "other_format";
  }
  return "nothing";
}

// What happened to the table, as against verdict(), which tells what it needed. Tables of another
// format share the word of those that needed nothing, but the repair totals count them on their
// own.
const char* done(TableOutcome outcome) {
  switch (outcome) {
    case TableOutcome::nothing:
      return "nothing";
    case TableOutcome::rebuilt:
      return "rebuilt";
    case TableOutcome::left_damaged:
      return "left_damaged";
    case TableOutcome::passed_over:
      return "passed_over";
    case TableOutcome::other_format:  // looked at, left as it is
      return "nothing";
  }
  return "nothing";
}

// Decides by elimination, so a new TableNeed counts as refused until it is excluded here or
// repair::rebuilds accepts it. Only the check uses this; the repair report counts refusals by
// outcome.
bool counts_as_refused(repair::TableNeed need) {
  return need != repair::TableNeed::nothing && need != repair::TableNeed::pass_over &&
         need != repair::TableNeed::other_format && !repair::rebuilds(need);
}

json version_of(const repair::TableLook& look) {
  // Both arms are made json because a conditional needs one common type, and a plain value and
  // nullptr have none. The same holds for the other conditionals that end in json(nullptr).
  return look.version ? json(*look.version) : json(nullptr);
}

// The list may hold only the first runs, so callers write the full count beside it; the count
// cannot be worked out from the runs.
json runs_of(const platform::DamagedRecords& records) {
  json runs = json::array();
  for (const platform::RecordRun& run : records.runs) {
    runs.push_back({{"first", run.first}, {"last", run.last}});
  }
  return runs;
}

// Each kind in `part` that names records, with how many and the first runs of them.
json touched_by(const platform::SizeFit& fit, platform::DamagePart part) {
  json touched = json::array();
  for (const platform::DamageKind kind : fit.kinds()) {
    const platform::DamagedRecords* records = fit.records_of(kind);
    // A kind that names no records is skipped here but still stands in the "kinds" of
    // header_damage. The part keeps damage to the table's records and damage to its memo
    // references in separate lists.
    if (records == nullptr || platform::part_of(kind) != part) continue;
    touched.push_back({{"kind", std::string(platform::kind_word(kind))},
                       {"count", records->count},
                       {"runs", runs_of(*records)}});
  }
  return touched;
}

json memo_format(const platform::MemoFit& memo) {
  // The format is read only when there is a memo file; header_damage makes its memo figures null
  // by the same test.
  if (!memo.file) return nullptr;
  switch (memo.format) {
    case platform::MemoFormat::dbase3:
      return "dbase_iii";
    case platform::MemoFormat::dbase4:
      return "dbase_iv";
    case platform::MemoFormat::foxpro:
      return "foxpro";
  }
  return nullptr;
}

// The header against the file, each kind of damage named with the figures that show it;
// null for a table that did not open or whose header fits its file, and for a table of
// another format, whose own features are no damage. `look` is the one that opened it (the
// form's run's, or --repair's where only that one did: a missing memo file).
json header_damage(const repair::TableLook& look, repair::TableNeed need) {
  // The need comes apart from the look because the two can belong to different looks: the check
  // passes finding.damage_look() with the need of its first look, while the repair report takes
  // both from one.
  const platform::SizeFit& fit = look.fit;
  if (!look.opened || !fit.damaged() || need == repair::TableNeed::other_format) {
    return nullptr;
  }
  json kinds = json::array();
  for (const platform::DamageKind kind : fit.kinds()) {
    kinds.push_back(std::string(platform::kind_word(kind)));
  }
  // The size the header implies, and the records counted, mean nothing when its record
  // length is not the fields' own: no record was counted.
  const bool counted = fit.record_in_place();
  const platform::MemoFit& memo = fit.memo;
  // Without a memo file its figures become null, since a 0 would read as a file with no blocks.
  // "memo_missing" is written either way.
  const bool judged = memo.file;
  // When the record length does not match the fields, "whole_records", "left_over" and "expected"
  // are null, but "record_length" and "record_needed" are still written: they are the figures that
  // show why.
  return {{"kinds", std::move(kinds)},
          {"records", fit.count},
          {"whole_records", counted ? json(fit.whole) : json(nullptr)},
          {"left_over", counted ? json(fit.left_over) : json(nullptr)},
          {"damaged_records", touched_by(fit, platform::DamagePart::records)},
          {"size", fit.size},
          {"expected", counted ? json(fit.expected) : json(nullptr)},
          {"header_length", fit.header_length},
          {"header_needed", fit.header_needed},
          {"record_length", fit.record_length},
          {"record_needed", fit.record_needed},
          {"memo_missing", memo.missing},
          {"memo_format", memo_format(memo)},
          {"memo_blocks", judged ? json(memo.blocks()) : json(nullptr)},
          {"memo_next_free", judged ? json(memo.next_free) : json(nullptr)},
          {"memo_largest_reference", judged ? json(memo.largest) : json(nullptr)},
          {"memo_largest_used", judged ? json(memo.largest_used) : json(nullptr)},
          {"memo_largest_used_blocks", judged ? json(memo.largest_used_blocks) : json(nullptr)},
          {"memo_records", touched_by(fit, platform::DamagePart::memo)},
          {"repairable", fit.repairable()}};
}

// The values each field's type cannot hold, of a table the check judged; null elsewhere.
json damaged_values(const repair::TableLook& look, bool judged) {
  // The check passes true and the repair report false. A judged table without such values gives an
  // empty array, so null keeps its own meaning: nobody looked.
  if (!judged) return nullptr;
  json fields = json::array();
  for (const platform::DamagedValues& field : look.values) {
    // Positions count from 1 and VSTRU from 0, so position 3 reads VSTRU[2]. A position has to lie
    // between 1 and the size of VSTRU.
    const platform::FIELD_DEF& def = look.VSTRU[static_cast<std::size_t>(field.position - 1)];
    // A floating field is shown as F whatever its type member holds. The letter is wrapped in a
    // string because the library would write a bare char as a number.
    fields.push_back({{"name", text(def.name)},
                      {"position", field.position},
                      {"type", std::string(1, field.floating ? 'F' : field.type)},
                      {"count", field.records.count},
                      {"runs", runs_of(field.records)}});
  }
  return fields;
}

// One word for each kind of change, fixed as part of the format in the same way as the verdicts.
const char* change_word(repair::ConversionChange change) {
  switch (change) {
    case repair::ConversionChange::structure:
      return "structure";
    case repair::ConversionChange::count:
      return "count";
    case repair::ConversionChange::tail_cut:
      return "tail_cut";
    case repair::ConversionChange::end_byte:
      return "end_byte";
    case repair::ConversionChange::deletion_flags:
      return "deletion_flags";
    case repair::ConversionChange::memo_references:
      return "memo_references";
    case repair::ConversionChange::memo_next_free:
      return "memo_next_free";
    case repair::ConversionChange::memo_file:
      return "memo_file";
    case repair::ConversionChange::date:
      return "date";
  }
  return "date";
}

// What a conversion changed in a table it put in place (or, for the check, what --repair's
// would change); null for any other.
json changes_of(const repair::TableLook& look, bool converted) {
  // Null says that no conversion took place, or that none would; an array lists the words of one
  // that did or would. The overload further down, for a restore, returns an object of differences
  // instead.
  if (!converted) return nullptr;
  json changes = json::array();
  for (const repair::ConversionChange change : repair::changes_of(look)) {
    changes.push_back(change_word(change));
  }
  return changes;
}

json method(std::optional<platform::CopyMethod> method) {
  return method ? json(std::string(platform::copy_method_name(*method))) : json(nullptr);
}

json backup_made(const repair::BackupMethods& methods) {
  // The table's copy decides: without it the whole value is null, even if a memo method were set.
  // A table copied without a memo gives an object whose "memo" is null.
  if (!methods.table) return nullptr;
  return {{"table", method(methods.table)}, {"memo", method(methods.memo)}};
}

// Gives the totals of one state of a table; callers pair two of them as "before" and "after".
json totals_of(const repair::ControlTotals& totals) {
  json fields = json::array();
  for (const repair::FieldTotal& field : totals.fields) {
    // Only the figures that suit the type are filled in: N has a sum, M has the filled and blanked
    // counts. A C field therefore has null in all three, so that a 0 there is not read as a
    // result.
    fields.push_back({{"name", text(field.name)},
                      {"type", std::string(1, field.type)},
                      {"duplicated", field.duplicated},
                      {"sum", field.type == 'N' ? json(field.sum) : json(nullptr)},
                      {"filled", field.type == 'M' ? json(field.filled) : json(nullptr)},
                      {"blanked", field.type == 'M' ? json(field.blanked) : json(nullptr)}});
  }
  return {{"records", totals.records}, {"deleted", totals.deleted}, {"fields", std::move(fields)}};
}

json taken_of(const repair::TableLook& look) {
  return look.taken ? path_of(look.taken->host) : json(nullptr);
}

// Restore has an enumeration of its own, so some of these words also occur in verdict() while
// others exist only here. A reader has to take a verdict together with the report's "command".
const char* restore_verdict(repair::RestoreNeed need) {
  switch (need) {
    case repair::RestoreNeed::nothing:
      return "nothing";
    case repair::RestoreNeed::restore:
      return "restore";
    case repair::RestoreNeed::restore_changed:
      return "restore_changed";
    case repair::RestoreNeed::refuse_changed:
      return "refuse_changed";
    case repair::RestoreNeed::refuse_not_rebuilt:
      return "refuse_not_rebuilt";
    case repair::RestoreNeed::refuse_no_table:
      return "refuse_no_table";
    case repair::RestoreNeed::refuse_no_copy:
      return "refuse_no_copy";
    case repair::RestoreNeed::refuse_kept_taken:
      return "refuse_kept_taken";
    case repair::RestoreNeed::refuse_name_taken:
      return "refuse_name_taken";
    case repair::RestoreNeed::pass_over:
      return "pass_over";
    case repair::RestoreNeed::pass_over_link:
      return "pass_over_link";
    case repair::RestoreNeed::pass_over_not_file:
      return "pass_over_not_file";
    case repair::RestoreNeed::failed:
      return "failed";
    case repair::RestoreNeed::other_format:
      return "other_format";
  }
  return "nothing";
}

// What failed, or the working name that refused the restore; null otherwise.
json restore_why(const repair::RestoreResult& result) {
  // For a refusal over a taken name the reason is the path that stands in the way; other refusals
  // give null, as their verdict already says why.
  if (result.need == repair::RestoreNeed::refuse_name_taken) return path_of(result.taken);
  if (result.need != repair::RestoreNeed::failed) return nullptr;
  // A failure that left no message and is not durable gets a fixed text, so the reason does not
  // come out as an empty string. A failure with a message keeps its own words, durable or not.
  if (result.why.empty() && !result.durable)
    return text(std::string(restore_texts::kKeptNotDurable));
  return text(result.why);
}

json changes_of(const repair::RestoreResult& result) {
  // Without a comparison the figures below were never measured, and zeros would read as a table
  // found unchanged.
  if (!result.compared) return nullptr;
  const repair::TableChange& change = result.change;
  return {{"structure", change.structure},
          {"records_added", change.records_added},
          {"records_changed", change.records_changed},
          {"memo_changed", change.memo_changed},
          {"other", change.other}};
}

// null without tables named by path; else each path as given and why it was refused (null:
// it was looked at).
json named_tables(const Options& options, const std::vector<RefusedPath>& refused_paths) {
  if (options.tables.empty()) return nullptr;
  json named = json::array();
  for (const std::string& path : options.tables) {
    // Looks the refusal up by the exact text of the path, so a RefusedPath must carry the path as
    // it was given, not a normalised one. A path given twice gets two entries, each with the first
    // refusal that matches.
    const auto refused =
        std::find_if(refused_paths.begin(), refused_paths.end(),
                     [&](const RefusedPath& refusal) { return refusal.path == path; });
    // The path goes in as given, without text(), because it is not a code page 850 string made by
    // the program; write() copes with bytes that are not UTF-8.
    named.push_back({{"path", path},
                     {"refused", refused == refused_paths.end()
                                     ? json(nullptr)
                                     : json(std::string(refusal_word(refused->why)))}});
  }
  return named;
}

json company_name(const std::string& name) { return name.empty() ? json(nullptr) : text(name); }

// Makes the members that the three reports share; the writers then add alerts, companies, totals,
// divergences and run_log. The library's default object sorts its keys, so neither this order nor
// the order of those later assignments shows in the output. Whenever stop_signal is set,
// stopped_at must be set too, as it is read without a test of its own.
json document(const Options& options, const char* command, int status, const RunEnd& end) {
  json words = json::array();
  for (const std::string& word : options.words) words.push_back(word);
  return {{"format_version", kJsonFormatVersion},
          {"program", "campofix"},
          {"version", CAMPOFIX_VERSION},
          {"command", command},
          {"arguments", std::move(words)},
          {"first", options.first ? json(*options.first) : json(nullptr)},
          {"last", options.last ? json(*options.last) : json(nullptr)},
          {"exit_status", status},
          {"named_tables", named_tables(options, end.refused_paths)},
          {"working_directory_readable", end.working_directory_readable},
          {"no_company_directory", end.no_company_directory},
          {"interrupted",
           end.stop_signal ? json{{"signal", *end.stop_signal}, {"before_company", *end.stopped_at}}
                           : json(nullptr)}};
}

// Invalid UTF-8 in an argument (the one text not made here) becomes U+FFFD.
void write(std::ostream& out, const json& report) {
  out << report.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
}

}  // namespace

void write_check_json(std::ostream& out, const Options& options, int status, const RunEnd& end,
                      const std::vector<CheckedCompany>& companies) {
  json report = document(options, "check", status, end);
  // The check's alerts stand with their company or table, so the list for the whole run stays
  // empty. It is written all the same, which gives the three reports the same top-level members.
  report["alerts"] = json::array();
  json listed = json::array();
  int directories = 0, tables = 0, rebuild = 0, refused = 0, passed = 0, other_format = 0;
  for (const CheckedCompany& company : companies) {
    const repair::CompanyFinding& found = company.finding;
    // A company without a directory is known by its empty path. It still gets an entry, with
    // "exists" false and its path, readability and table count null.
    const bool exists = !found.directory.empty();
    const bool passed_over = found.in_use || found.link;
    // The table count is shown only for a directory that was entered and read without an alert;
    // otherwise a 0 could pass for a directory without tables.
    const bool looked = exists && !passed_over && found.alerts.empty();
    directories += exists;
    tables += found.tables;
    json entries = json::array();
    for (const repair::TableFinding& finding : found.findings) {
      const repair::TableLook& look = finding.look;
      // The look --repair takes, which mends a count or tail: its own where the file does not
      // agree with its header, else the same.
      const repair::TableLook& by_repair = finding.mending_look ? *finding.mending_look : look;
      // The totals follow the first look, not the one --repair takes. A table refused for a
      // damaged header thus counts as refused here even when its "repair_verdict" says rebuild.
      rebuild += repair::rebuilds(look.need);
      refused += counts_as_refused(look.need);
      passed += look.need == repair::TableNeed::pass_over;
      other_format += look.need == repair::TableNeed::other_format;
      json companions = json::array();
      for (const std::string& name : finding.companions) companions.push_back(text(name));
      // The keys are the same as in the repair report, so one reader can serve both. What only a
      // repair can fill in is null: "done", "changes", "divergence_rows", "backup_made" and the
      // "after" of the control totals.
      entries.push_back(
          {{"file", text(look.XARQ)},
           {"version", version_of(look)},
           {"verdict", verdict(look.need)},
           {"repair_verdict", verdict(by_repair.need)},
           {"repair_changes", changes_of(by_repair, repair::rebuilds(by_repair.need))},
           {"done", nullptr},
           {"changes", nullptr},
           {"duplicates", duplicates_of(finding.duplicates)},
           {"alerts", alerts_of(finding.alerts)},
           {"backup_copy", path_of(look.backup_copy)},
           {"taken", taken_of(look)},
           {"header_damage", header_damage(finding.damage_look(), look.need)},
           {"damaged_values", damaged_values(look, true)},
           {"companions", std::move(companions)},
           {"divergence_rows", nullptr},
           {"control_totals", finding.totals
                                  ? json{{"before", totals_of(*finding.totals)}, {"after", nullptr}}
                                  : json(nullptr)},
           {"backup_made", nullptr}});
    }
    listed.push_back(
        {{"name", company_name(company.name)},
         {"directory", exists ? path_of(found.directory) : json(nullptr)},
         {"exists", exists},
         {"in_use", found.in_use},
         {"link", found.link},
         {"readable", exists && !passed_over ? json(found.alerts.empty()) : json(nullptr)},
         {"table_count", looked ? json(found.tables) : json(nullptr)},
         {"alerts", alerts_of(found.alerts)},
         {"tables", std::move(entries)}});
  }
  report["companies"] = std::move(listed);
  // These figures tell what was found: "rebuild" counts tables that need it, not tables that were
  // rebuilt.
  report["totals"] = {{"directories", directories}, {"tables", tables},
                      {"rebuild", rebuild},         {"refused", refused},
                      {"passed_over", passed},      {"other_format", other_format}};
  // The check has no divergence file or run log to report on, so both members are present but
  // null.
  report["divergences"] = nullptr;
  report["run_log"] = nullptr;
  write(out, report);
}

void write_repair_json(std::ostream& out, const Options& options, int status,
                       const RepairReport& repair_report, const RunEnd& end,
                       const RepairFiles& files) {
  json report = document(options, "repair", status, end);
  // Here the top-level list does carry alerts, those the report holds for the run as a whole; the
  // ones of a company or table stand in their own entries.
  report["alerts"] = alerts_of(repair_report.alerts());
  json listed = json::array();
  int directories = 0, tables = 0, rebuilt = 0, passed = 0, other_format = 0;
  // Paths refused on the command line have no table entry, so they are counted in advance. Two
  // refused paths and one table left damaged make 3.
  int refused = static_cast<int>(end.refused_paths.size());
  for (const CompanyResult& company : repair_report.companies()) {
    const bool exists = !company.directory.empty();
    const bool left_alone = company.in_use || company.link;  // nothing looked into
    // Two different cases: a company in use or behind a link was not tried, so "readable" is null,
    // while one that was tried and could not be read has "readable" false.
    const bool unreadable = company.unreadable || company.no_access;
    const bool looked = exists && !left_alone && !unreadable;
    // The check counts each directory it finds, but here one that is in use, a link or without
    // access is left out. One that was reached and proved unreadable still counts.
    directories += exists && !left_alone && !company.no_access;
    if (exists) tables += company.tables;
    // Companies passed over as a whole and, further down, single tables passed over go into the
    // same total.
    passed += company.passed_over();
    json entries = json::array();
    for (const TableResult& table : company.results) {
      // The totals follow what was done to the table, not what it needed, so a planned rebuild
      // that did not happen is not counted as rebuilt.
      const TableOutcome outcome = table.outcome();
      rebuilt += outcome == TableOutcome::rebuilt;
      refused += outcome == TableOutcome::left_damaged;
      passed += outcome == TableOutcome::passed_over;
      other_format += outcome == TableOutcome::other_format;
      // The members that only the check works out, such as "repair_verdict" and "companions", are
      // null here. The look passed to header_damage is the repair's own, with its own need.
      entries.push_back(
          {{"file", text(table.look.XARQ)},
           {"version", version_of(table.look)},
           {"verdict", verdict(table.look.need)},
           {"repair_verdict", nullptr},
           {"repair_changes", nullptr},
           {"done", done(outcome)},
           {"changes", changes_of(table.look, table.converted)},
           {"duplicates", duplicates_of(table.duplicates)},
           {"alerts", alerts_of(table.alerts)},
           {"backup_copy", path_of(table.look.backup_copy)},
           {"taken", taken_of(table.look)},
           {"header_damage", header_damage(table.look, table.look.need)},
           {"damaged_values", damaged_values(table.look, false)},
           {"companions", nullptr},
           {"divergence_rows",
            table.divergence_rows ? json(*table.divergence_rows) : json(nullptr)},
           {"control_totals", table.totals ? json{{"before", totals_of(table.totals->before)},
                                                  {"after", totals_of(table.totals->after)}}
                                           : json(nullptr)},
           {"backup_made", backup_made(table.backup)}});
    }
    listed.push_back({{"name", company_name(company.name)},
                      {"directory", exists ? path_of(company.directory) : json(nullptr)},
                      {"exists", exists},
                      {"in_use", company.in_use},
                      {"link", company.link},
                      {"readable", exists && !left_alone ? json(!unreadable) : json(nullptr)},
                      {"table_count", looked ? json(company.tables) : json(nullptr)},
                      {"alerts", alerts_of(company.alerts)},
                      {"tables", std::move(entries)}});
  }
  report["companies"] = std::move(listed);
  // The key "rebuild" is the same as in the check, but here it holds the tables actually rebuilt.
  report["totals"] = {{"directories", directories}, {"tables", tables},
                      {"rebuild", rebuilt},         {"refused", refused},
                      {"passed_over", passed},      {"other_format", other_format}};
  // "whole" follows from "lacking": if 4 values could not be written to the file, "lacking" is 4
  // and "whole" is false.
  report["divergences"] = {{"file", std::string(kDivergenceFileName)},
                           {"rows", files.divergence_rows},
                           {"tables", files.divergence_tables},
                           {"lacking", files.divergence_lacking},
                           {"whole", files.divergence_lacking == 0}};
  report["run_log"] = {{"file", std::string(kRunLogName)}, {"whole", files.run_log_whole}};
  write(out, report);
}

void write_restore_json(std::ostream& out, const Options& options, int status,
                        const std::vector<RestoredCompany>& companies, const RunEnd& end) {
  json report = document(options, "restore", status, end);
  report["alerts"] = json::array();
  json listed = json::array();
  int directories = 0, copies = 0, restored = 0, passed = 0, other_format = 0;
  // As in the repair report, paths refused on the command line are counted before any company is
  // looked at.
  int refused = static_cast<int>(end.refused_paths.size());
  for (const RestoredCompany& company : companies) {
    const repair::RestoreCompany& found = company.found;
    const bool exists = !found.no_directory;
    const bool left_alone = found.in_use || found.link;
    // A company that is passed over counts as passed and not as a directory, so no company adds to
    // both totals.
    directories += exists && !passed_over(found);
    passed += passed_over(found);
    json entries = json::array();
    // Counted from what the backup directory holds, not from the results listed below, so the two
    // numbers need not agree.
    copies += static_cast<int>(copies_in_backup(found));
    for (const repair::RestoreResult& result : found.results) {
      const RestoreOutcome outcome = restore_outcome(result);
      restored += outcome == RestoreOutcome::restored;
      refused += outcome == RestoreOutcome::refused;
      passed += outcome == RestoreOutcome::passed_over;
      other_format += outcome == RestoreOutcome::other_format;
      // The outcome is "restored" in a dry run too, where it means that the copy would be put
      // back. Only the option tells the two apart: it changes the word in "done" and makes
      // "durable" null, because nothing was written.
      const bool puts_back = outcome == RestoreOutcome::restored;
      // This word stays for the outcomes that none of the tests below match, other_format among
      // them.
      const char* done = "nothing";
      if (puts_back) done = options.dry_run ? "would_restore" : "restored";
      if (outcome == RestoreOutcome::refused) done = "refused";
      if (outcome == RestoreOutcome::passed_over) done = "passed_over";
      // The files that a restore replaces are kept in the backup directory, under their own name
      // with kReplacedSuffix added; this is the part before the name.
      const std::string ok = company.directory + "/" + std::string(repair::kBackupDirectory) + "/";
      // Table and memo are tested apart, since a restore may put back just one of them, and only
      // what was put back has a kept file to name. The control totals are held as the rebuild saw
      // them, so they change places here: the rebuilt state, totals->after, is the "before" of a
      // restore, and the original, totals->before, is its "after".
      entries.push_back(
          {{"file", text(result.XARQ)},
           {"version", result.version ? json(*result.version) : json(nullptr)},
           {"verdict", restore_verdict(result.need)},
           {"done", done},
           {"kept_as", puts_back && result.table_put_back
                           ? path_of(ok + result.XARQ + std::string(repair::kReplacedSuffix))
                           : json(nullptr)},
           {"memo_kept_as",
            puts_back && !result.memo_put_back.empty()
                ? path_of(ok + result.memo_put_back + std::string(repair::kReplacedSuffix))
                : json(nullptr)},
           {"changes", changes_of(result)},
           {"why", restore_why(result)},
           {"durable", puts_back && !options.dry_run ? json(result.durable) : json(nullptr)},
           {"control_totals", result.totals ? json{{"before", totals_of(result.totals->after)},
                                                   {"after", totals_of(result.totals->before)}}
                                            : json(nullptr)}});
    }
    // "backup_directory" is false when the company was looked into and has none, and null when it
    // was passed over or has no directory, so that a missing backup is not reported where nobody
    // looked.
    listed.push_back({{"name", company_name(company.name)},
                      {"directory", exists ? path_of(company.directory) : json(nullptr)},
                      {"exists", exists},
                      {"in_use", found.in_use},
                      {"link", found.link},
                      {"readable", exists && !left_alone ? json(!found.no_access) : json(nullptr)},
                      {"backup_directory",
                       exists && !passed_over(found) ? json(!found.no_backup) : json(nullptr)},
                      {"alerts", alerts_of(company.alerts)},
                      {"copies", std::move(entries)}});
  }
  report["companies"] = std::move(listed);
  // Counts copies and restores where the other two reports count tables and rebuilds, so a reader
  // has to choose these keys by "command".
  report["totals"] = {{"directories", directories}, {"copies", copies},
                      {"restored", restored},       {"refused", refused},
                      {"passed_over", passed},      {"other_format", other_format}};
  report["divergences"] = nullptr;
  report["run_log"] = nullptr;
  write(out, report);
}

}  // namespace campofix::driver
