/*
 * Turns the finished look at a table into its list of changes, one condition per change; it reads
 * no file, so the list tells what the look decided, not whether the conversion succeeded.
 */
#include "repair/table_changes.h"

namespace campofix::repair {

bool table_written(const TableLook& look) { return !look.VSTRUDUPL.empty() || look.mends.table(); }

std::vector<ConversionChange> changes_of(const TableLook& look) {
  using platform::DamageKind;
  const platform::SizeFit& fit = look.fit;
  const bool rebuilt = !look.VSTRUDUPL.empty();
  const bool written = table_written(look);
  std::vector<ConversionChange> out;
  if (rebuilt) out.push_back(ConversionChange::structure);
  // One mend flag covers both faults, so the fit tells which applies: count 12, whole 10 and
  // left_over 5 give count and tail_cut; count 10 with the same rest gives tail_cut alone.
  if (look.mends.count_or_tail && fit.count != fit.whole) out.push_back(ConversionChange::count);
  if (look.mends.count_or_tail && fit.left_over > 0) out.push_back(ConversionChange::tail_cut);
  if (written && !fit.end_byte) out.push_back(ConversionChange::end_byte);
  if (rebuilt && fit.records(DamageKind::bad_flag_records).count +
                         fit.records(DamageKind::zero_records).count >
                     0) {
    out.push_back(ConversionChange::deletion_flags);
  }
  if (look.mends.references) out.push_back(ConversionChange::memo_references);
  if (look.mends.next_free) out.push_back(ConversionChange::memo_next_free);
  if (look.mends.new_memo) out.push_back(ConversionChange::memo_file);
  if (written) out.push_back(ConversionChange::date);
  return out;
}

}  // namespace campofix::repair
