// Control totals: what a rebuild may never change, counted from a table through the engine.
// For every record: the count and the deleted ones; for every numeric field its exact sum;
// for every memo field the references that are not empty. The rebuild counts them in its
// record copy, on the original's records as it reads them and on the rebuilt table's records
// as it writes them, and replaces nothing when a field whose name is not duplicated differs;
// a duplicated name's totals are shown, its differences being the values divergencias.csv
// lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/table/table_engine.h"
#include "repair/decimal_sum.h"

namespace campofix::repair {

struct FieldTotal {
  std::string name;       // as the engine reports it
  char type = 'N';        // 'N': `sum` is kept; 'M': `filled` is
  std::string sum = "0";  // exact, as "-1234.50" (the field's decimals)
  std::uint64_t filled = 0;
  bool duplicated = false;  // its name occurs more than once in the table's structure
  // Of a mended table's M field: the references its mend set blank, since they named no memo
  // (counted on the mended side; `filled` holds those left).
  std::uint64_t blanked = 0;
  bool operator==(const FieldTotal&) const = default;
};

struct ControlTotals {
  std::uint64_t records = 0;
  std::uint64_t deleted = 0;
  std::vector<FieldTotal> fields;  // the N and M fields, in field order
};

// A rebuild's totals: of the original's records as read and of the rebuilt table's records
// as written, before it replaces the original.
struct RebuildTotals {
  ControlTotals before;
  ControlTotals after;
};

// The totals of a table's records, added one record at a time as a loop passes them.
class TotalsCounter {
 public:
  explicit TotalsCounter(const platform::STRU& structure);
  // Each N field takes as its twin the first N field of that name of `other`: the field a
  // record copy carries over.
  void pair_with(const TotalsCounter& other);
  // The current record of the table in the engine's current slot, of `structure`. With
  // `twins` (the counter paired with, just given its own record), a field whose bytes are
  // those its twin was given takes the twin's value, not read again.
  void add_current(platform::TableEngine& tables, const TotalsCounter* twins = nullptr);
  // The same for a record's stored bytes, every field in them (a record loop on workers).
  void add_record(std::string_view record, const TotalsCounter* twins = nullptr);
  // What `other`, a counter of the same structure, counted of other records: exact sums, so
  // the records may be counted in parts and the parts added in any order.
  void add_counts(const TotalsCounter& other);
  // A reference of the M field at `position` that was set blank (a mend's).
  void add_blanked(int position);
  ControlTotals totals();

 private:
  struct Place {
    int position = 0;
    std::size_t offset = 0;  // in the record
    std::size_t width = 0;
  };
  void add_fields(std::string_view record, const TotalsCounter* twins);

  std::vector<Place> places_;  // of the N and M fields
  std::size_t end_ = 1;        // where the last field ends
  std::vector<DecimalSum> sums_;
  std::vector<int> twins_;  // per field, the paired counter's field; -1 for none
  ControlTotals totals_;
};

// Reads every record of the table in `slot` (which becomes current, at end of file).
ControlTotals count_totals(platform::TableEngine& tables, int slot,
                           platform::Meter* meter = nullptr);

// The first difference between the totals of a table and of its rebuild on what a rebuild
// keeps as it is: the record counts, and each field whose name occurs once in `before`
// (the name, the value before and after); none when they agree. A difference in the deleted
// records is named "*". An M field's references set blank by a mend count as kept.
struct TotalsDifference {
  std::string what;  // a field's name, or "" for the record counts
  std::string before;
  std::string after;
};
std::optional<TotalsDifference> differ_where_kept(const ControlTotals& before,
                                                  const ControlTotals& after);

}  // namespace campofix::repair
