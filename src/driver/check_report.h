// The report writer of --check: one line per company directory, one per table with
// something to say, and the counts at the end, as report lines (report_lines.h)
// (never the run log). Names and paths are shown as the engine reports them.
#pragma once

#include <string>

#include "driver/report_lines.h"
#include "repair/check_scan.h"

namespace campofix::driver {

class CheckReport {
 public:
  explicit CheckReport(ReportLines& out) : out_(out) {}

  // `name` as the directory was asked for ("firma3"), used when it does not exist.
  void company(const std::string& name, const repair::CompanyFinding& company);
  // A table named by path and refused before any look: its line (code page 850), and what
  // lies there is not known.
  void refused_path(const std::string& cp850);
  void working_directory_unreadable();
  void totals();

  // At least one table has duplicated names, whatever a repair would do with it.
  bool needs_repair() const { return rebuild_ + refused_ > 0; }
  // At least one table's file does not agree with its header: damage that --repair would
  // mend (a count or a tail, a memo file's next free block, references that name no memo, a
  // missing memo file), or damage that only a person can (its header length or record length,
  // a memo file of another format, a block two records name, a memo without its end mark, the
  // version byte, damaged records). Values their types cannot hold are neither.
  bool header_repairable() const { return damaged_repairable_ > 0; }
  bool header_left_damaged() const { return damaged_left_ > 0; }
  // A table no look could open, a company directory held by a repair run or unreadable, or
  // the working directory unreadable: what lies there is not known.
  bool could_not_look() const { return unknown_ + unseen_ > 0; }

 private:
  void line(const std::string& cp850);
  void table(const std::string& directory, const repair::TableFinding& finding);

  ReportLines& out_;
  int directories_ = 0;
  int tables_ = 0;
  int rebuild_ = 0;
  int refused_ = 0;
  int passed_over_ = 0;
  int unknown_ = 0;  // tables passed over that no look opened
  int unseen_ = 0;   // directories not looked into
  int damaged_repairable_ = 0;
  int damaged_left_ = 0;
  int headers_damaged_ = 0;
  int other_format_ = 0;
  int records_damaged_ = 0;
  int memos_damaged_ = 0;
  int values_damaged_ = 0;
};

}  // namespace campofix::driver
