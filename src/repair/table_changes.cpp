#include "repair/table_changes.h"

namespace campofix::repair {

std::vector<ConversionChange> changes_of(const TableLook& look) {
  const platform::SizeFit& fit = look.fit;
  const bool rebuilt = !look.VSTRUDUPL.empty();
  std::vector<ConversionChange> out;
  if (rebuilt) out.push_back(ConversionChange::structure);
  if (look.mend_header && fit.count != fit.whole) out.push_back(ConversionChange::count);
  if (look.mend_header && fit.left_over > 0) out.push_back(ConversionChange::tail_cut);
  if (!fit.end_byte) out.push_back(ConversionChange::end_byte);
  if (rebuilt && fit.bad_flags.count + fit.zeros.count > 0) {
    out.push_back(ConversionChange::deletion_flags);
  }
  out.push_back(ConversionChange::date);
  return out;
}

}  // namespace campofix::repair
