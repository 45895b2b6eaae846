#include "platform/table/size_fit.h"

namespace campofix::platform {

bool SizeFit::shows(DamageKind kind) const {
  const bool judged = record_in_place();  // the count and the tail
  switch (kind) {
    case DamageKind::count_above:
      return judged && count > whole;
    case DamageKind::count_below:
      return judged && count < whole;
    case DamageKind::partial_record:
      return judged && left_over > 0 && !end_byte;
    case DamageKind::bytes_after_end:
      return judged && end_byte && left_over > 0;
    case DamageKind::no_end_byte:
      return judged && !end_byte && left_over == 0;
    case DamageKind::header_length:
      return !header_in_place();
    case DamageKind::record_length:
      return !record_in_place();
    case DamageKind::memo_past_end:
      return memo_file &&
             ((memo_largest > 0 && memo_largest >= memo_blocks()) || memo_next_free > memo_blocks());
    case DamageKind::version_byte:
      return memo_flag != memo_fields;
  }
  return false;
}

std::vector<DamageKind> SizeFit::kinds() const {
  std::vector<DamageKind> out;
  for (const DamageKind kind : kDamageKinds) {
    if (shows(kind)) out.push_back(kind);
  }
  return out;
}

bool SizeFit::repairable() const {
  return damaged() && header_in_place() && record_in_place() &&
         !shows(DamageKind::memo_past_end) && !shows(DamageKind::version_byte);
}

SizeFit size_fit(const TableLayout& layout, std::uint64_t file_size) {
  const std::uint64_t records = std::uint64_t{layout.count} * layout.record_length;
  SizeFit fit;
  fit.version = layout.version;
  fit.count = fit.whole = layout.count;
  fit.size = file_size;
  fit.expected = layout.header_length + records + 1;
  fit.header_length = layout.header_length;
  fit.header_needed = layout.header_needed;
  fit.terminated = layout.terminated;
  fit.record_length = layout.record_length;
  fit.record_needed = layout.record_needed;
  fit.memo_flag = (layout.version & 0x80) != 0;
  fit.memo_fields = layout.has_memo_fields();
  return fit;
}

}  // namespace campofix::platform
