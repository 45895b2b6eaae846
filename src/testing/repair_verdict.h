// What a repair run did with the one table of a company, as its run-log lines tell it, in
// the terms of the check's verdict (TableNeed), so that a test holds the check to what the
// repair then did. The repair's fuzz target holds every table it makes to it too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "repair/check_scan.h"
#include "repair/table_need.h"
#include "testing/memory_file_system.h"

namespace campofix::test_support {

enum class RepairDid {
  left_alone,  // no line: nothing to do, or passed over
  rebuilt,
  given_up,  // a rebuild begun and given up after an alert answered Default
  refused_damaged_header,
  refused_backup_exists,
  refused_not_directory,
  refused_spelled_twice,  // the memo file or the table in two letter cases
  refused_not_plain_file,
  refused_other_format,  // a table of another format with repeated names
  failed,                // a copy or the replacement failed: no verdict foretells it
};

// `log`: the run-log bytes the scan wrote for one company holding one table.
RepairDid what_the_repair_did(std::string_view log);

// What the repair does with a table of that verdict, as its line says it.
RepairDid what_the_check_foretells(repair::TableNeed need);

// The repair did what the check said it would. A rebuild may still be given up after an
// alert the operator answers with Default (a record or memo that cannot be read): the look
// decides before the records are read, and the alert says why.
bool repair_agrees(repair::TableNeed need, RepairDid did, bool alerted);

// Company 7 (firma7) of `disk` as --check looks at it: a read-only engine, its alerts noted;
// `mutating_calls` gets how many calls that could change the disk it made (there must be none).
repair::CompanyFinding check_company_7(platform::MemoryFileSystem& disk,
                                       std::uint64_t& mutating_calls);

// Company 7 (firma7) on `disk`, checked as --check does (read-only, alerts noted), then
// repaired as --repair does (its headers mended) on a copy of `disk`, and last repaired in
// place by CHECASTRU as the form's run does, every alert answered Default: the check's two
// verdicts on the table XARQ and what each repair then did with it.
struct CheckThenRepair {
  repair::TableNeed need = repair::TableNeed::nothing;  // the check's verdict
  std::vector<std::string> check_alerts;
  RepairDid did = RepairDid::left_alone;
  int alerts = 0;   // the repair's
  std::string log;  // the repair's run-log bytes
  // The check's verdict for --repair, and what that repair did.
  repair::TableNeed mending_need = repair::TableNeed::nothing;
  RepairDid mending_did = RepairDid::left_alone;
  int mending_alerts = 0;
  std::string mending_log;
  bool agrees() const {
    return repair_agrees(need, did, alerts > 0) &&
           repair_agrees(mending_need, mending_did, mending_alerts > 0);
  }
};
CheckThenRepair check_then_repair(platform::MemoryFileSystem& disk, const std::string& XARQ);

}  // namespace campofix::test_support
