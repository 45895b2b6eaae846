/*
 * Keeps damaged records as runs of consecutive numbers and decides from a table's figures which
 * kinds of damage it shows. size_fit fills in what the header gives, the measured figures and
 * touched records are set afterwards, and shows judges each kind from them. kinds, damaged_in,
 * count_or_tail and repairable rest on shows and store nothing, so their answers follow the
 * figures as they change.
 */
#include "platform/table/size_fit.h"

namespace campofix::platform {

// Records must come in ascending order. count grows each time, but once kRunsKept runs are held a
// record is kept only if it extends the last run.
void DamagedRecords::add(std::uint64_t record) {
  ++count;
  if (!runs.empty() && runs.back().last + 1 == record) {
    runs.back().last = record;
  } else if (runs.size() < kRunsKept) {
    runs.push_back({record, record});
  }
}

void DamagedRecords::add(const DamagedRecords& later) {
  for (const RecordRun& run : later.runs) {
    if (!runs.empty() && runs.back().last + 1 == run.first) {
      runs.back().last = run.last;
    } else if (runs.size() < kRunsKept) {
      runs.push_back(run);
    } else {
      // Further runs start later still, so none of them could join the last run held.
      break;
    }
  }
  count += later.count;
}

bool DamagedRecords::all_kept() const {
  std::uint64_t kept = 0;
  for (const RecordRun& run : runs) kept += run.last - run.first + 1;
  return kept == count;
}

bool names_no_memo(const MemoReference& reference, const MemoFit& memo) {
  if (reference.kind == MemoReference::Kind::none) return false;
  if (memo.missing) return true;
  // A memo file that ends partway through block 7 still holds block 7, as blocks() rounds up and
  // gives 8.
  return reference.kind == MemoReference::Kind::not_number || reference.block >= memo.blocks();
}

bool SizeFit::shows(DamageKind kind) const {
  const bool judged = record_in_place();  // the count and the tail
  const bool touches = records(kind).count > 0;
  switch (kind) {
    case DamageKind::count_above:
      return judged && count > whole;
    case DamageKind::count_below:
      return judged && count < whole;
    case DamageKind::partial_record:
      return judged && left_over > 0 && !end_byte;
    case DamageKind::bytes_after_end:
      return judged && end_byte && left_over > 0;
    case DamageKind::header_length:
      return !header_in_place();
    case DamageKind::record_length:
      return !record_in_place();
    case DamageKind::memo_missing:
      return memo.missing;
    case DamageKind::memo_other_format:
      return memo.file && memo.format != MemoFormat::dbase3 && touches;
    case DamageKind::memo_next_free_in_use:
      // A memo at block 12 that spans 3 blocks ends at 15: a next free block of 14 lies inside it,
      // 15 does not.
      return memo.judged() && memo.largest_used > 0 && memo.next_free < memo.used_end();
    case DamageKind::memo_next_free_past_end:
      // Equal is right: the next memo then goes at the very end of the file.
      return memo.judged() && memo.next_free > memo.blocks();
    case DamageKind::memo_past_end:
    case DamageKind::memo_not_number:
    case DamageKind::memo_shared_block:
    case DamageKind::memo_without_end:
      return memo.judged() && touches;
    case DamageKind::version_byte:
      return memo_flag != memo_fields;
    case DamageKind::bad_flag_records:
    case DamageKind::zero_records:
      // A header length off where the descriptors end puts every flag elsewhere.
      return header_length == header_needed && touches;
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

bool SizeFit::damaged_in(DamagePart part) const {
  for (const DamageKind kind : kinds()) {
    if (part_of(kind) == part) return true;
  }
  return false;
}

const DamagedRecords* SizeFit::records_of(DamageKind kind) const {
  if (part_of(kind) == DamagePart::header || kind == DamageKind::memo_next_free_past_end) {
    return nullptr;
  }
  return &records(kind);
}

bool SizeFit::count_or_tail() const {
  using K = DamageKind;
  return shows(K::count_above) || shows(K::count_below) || shows(K::partial_record) ||
         shows(K::bytes_after_end);
}

bool SizeFit::repairable() const {
  // One kind that leaves the table as it is settles the answer as no; a table without damage gives
  // no too, as nothing mends.
  bool mends = false;
  for (const DamageKind kind : kinds()) {
    if (repair_of(kind) == DamageRepair::leaves) return false;
    mends = mends || repair_of(kind) == DamageRepair::mends;
  }
  return mends;
}

SizeFit size_fit(const TableLayout& layout, std::uint64_t file_size) {
  // The count is widened first, so that the product is taken in 64 bits.
  const std::uint64_t records = std::uint64_t{layout.count} * layout.record_length;
  SizeFit fit;
  fit.version = layout.version;
  // whole starts equal to count, so neither count kind shows until a measured figure replaces it.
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
