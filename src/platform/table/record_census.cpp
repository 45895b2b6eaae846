/*
 * Judges a table's records one by one and settles which count as records and what damage they
 * touch. take puts a record's marks and bad values in fit_, or in pending_ while a badly flagged
 * record past the count is still in doubt; the next well flagged record moves pending_ into fit_.
 * largest_ runs on over the records, with copies kept at the last good flag and at the count, as
 * either may prove to be the table's end. Records must come in ascending order.
 */
#include "platform/table/record_census.h"

#include <algorithm>
#include <bit>

namespace campofix::platform {
namespace {

constexpr char kDeletedFlag = '*';
constexpr char kValidFlag = ' ';

constexpr std::uint32_t bit(DamageKind kind) { return std::uint32_t{1} << kind_index(kind); }
static_assert(kDamageKindCount <= 32, "the marks of a record are one 32-bit word");

}  // namespace

struct RecordCensus::Damage {
  std::array<DamagedRecords, kDamageKindCount> touched;
  std::vector<DamagedRecords> values;
  bool any = false;
  // The records of later must come after those held here, since runs join end to end. Both values
  // vectors must have the same size: the loop counts by this one and indexes the other.
  void add(const Damage& later) {
    for (std::size_t k = 0; k < touched.size(); ++k) touched[k].add(later.touched[k]);
    for (std::size_t v = 0; v < values.size(); ++v) values[v].add(later.values[v]);
    any = any || later.any;
  }
};

RecordCensus::RecordCensus(const TableLayout& layout, std::uint64_t counted, const MemoFacts* memo,
                           const ValueCheck* values)
    : counted_(counted),
      length_(layout.record_length),
      memo_(memo),
      values_(values),
      fit_(std::make_unique<Damage>()),
      pending_(std::make_unique<Damage>()) {
  if (memo_ != nullptr) {
    // Pointers into layout.fields are kept, so the layout must outlive the census and its fields
    // must not move.
    for (const FieldLayout& field : layout.fields) {
      if (field.type == 'M') memo_fields_.push_back(&field);
    }
    if (!memo_->missing) named_blocks_.resize(static_cast<std::size_t>(memo_->blocks));
  }
  if (values_ != nullptr) {
    bad_values_.resize(values_->fields());
    fit_->values.resize(values_->fields());
    pending_->values.resize(values_->fields());
  }
}

RecordCensus::~RecordCensus() = default;

std::uint32_t RecordCensus::memo_marks(std::uint64_t number, const char* record) {
  std::uint32_t marks = 0;
  for (const FieldLayout* field : memo_fields_) {
    const char* bytes = record + field->offset;
    const std::size_t width = static_cast<std::size_t>(field->def.length);
    // Most records name no memo: their field is blanks, the last byte first to tell.
    if (width > 0 && bytes[width - 1] == ' ' &&
        std::all_of(bytes, bytes + width - 1, [](char c) { return c == ' '; })) {
      continue;
    }
    const MemoReference reference = memo_reference({bytes, width});
    if (reference.kind == MemoReference::Kind::none) continue;
    // Every reference, for a memo file missing or of another format.
    marks |= bit(DamageKind::memo_missing) | bit(DamageKind::memo_other_format);
    if (memo_->missing) continue;
    if (reference.kind == MemoReference::Kind::not_number) {
      marks |= bit(DamageKind::memo_not_number);
      continue;
    }
    const std::uint64_t block = reference.block;
    largest_.any = std::max(largest_.any, block);
    if (block >= memo_->blocks) {
      marks |= bit(DamageKind::memo_past_end);
      continue;
    }
    if (block >= memo_->next_free) marks |= bit(DamageKind::memo_next_free_in_use);
    // A memo that starts at or past the limit has no 0x1A after its start to end it.
    if (block * kMemoBlock >= memo_->end_limit) marks |= bit(DamageKind::memo_without_end);
    const std::size_t at = static_cast<std::size_t>(block);
    // The first reference to a block goes unmarked and each later one is marked, also when a
    // second field of the same record names it.
    if (named_blocks_[at]) marks |= bit(DamageKind::memo_shared_block);
    named_blocks_[at] = true;
    if (block > largest_.used) largest_.used = block, largest_.used_record = number;
  }
  return marks;
}

void RecordCensus::take(std::uint64_t number, const char* record) {
  const bool flagged = record[0] == kValidFlag || record[0] == kDeletedFlag;
  // A record flagged as it should be, past no pending damage, that names no memo and holds
  // no value to judge: only its place is kept.
  if (flagged && !pending_->any && memo_fields_.empty() && values_ == nullptr) {
    good_ = number;
    at_good_ = largest_;
    if (number == counted_) at_counted_ = largest_;
    return;
  }
  if (flagged && pending_->any) {  // records after all
    fit_->add(*pending_);
    const std::size_t values = pending_->values.size();
    *pending_ = Damage{};
    // The fresh Damage has no values, and the loop over bad values below indexes them, so the size
    // is put back.
    pending_->values.resize(values);
  }
  // With a count of 100, badly flagged records 101 and 102 wait in pending_; a blank flag on 103
  // makes them records, while a bad 104 at the end stays pending and is left out.
  Damage& into = flagged || number <= counted_ ? *fit_ : *pending_;
  std::uint32_t marks = memo_fields_.empty() ? 0 : memo_marks(number, record);
  bool zeros = false;  // a hole, named as such: its values are not judged apart
  if (!flagged) {
    zeros = std::all_of(record, record + length_, [](char c) { return c == 0; });
    marks |= bit(zeros ? DamageKind::zero_records : DamageKind::bad_flag_records);
  }
  // Each round takes the lowest set bit and clears it: marks of binary 1010 add the record to
  // kinds 1 and 3.
  for (std::uint32_t left = marks; left != 0; left &= left - 1) {
    into.touched[static_cast<std::size_t>(std::countr_zero(left))].add(number);
    into.any = true;
  }
  if (values_ != nullptr && !zeros) {
    const std::size_t bad = values_->check(record, bad_values_.data());
    for (std::size_t i = 0; i < bad; ++i) into.values[bad_values_[i]].add(number);
    into.any = into.any || bad > 0;
  }
  if (flagged) {
    good_ = number;
    at_good_ = largest_;
  }
  if (number == counted_) at_counted_ = largest_;
}

// With a count of 100 and the last good flag on 98, the answer is 100 and the memo figures come
// from at_counted_; with a good flag on 103 it is 103, from at_good_.
std::uint64_t RecordCensus::records(SizeFit& fit, std::vector<DamagedValues>* values) const {
  const std::uint64_t whole = std::max(good_, counted_);
  fit.touched = fit_->touched;
  const Largest& largest = whole == good_ ? at_good_ : at_counted_;
  fit.memo.largest = largest.any;
  fit.memo.largest_used = largest.used;
  fit.memo.largest_used_record = largest.used_record;
  if (values != nullptr && values_ != nullptr) {
    values->clear();
    for (std::size_t i = 0; i < fit_->values.size(); ++i) {
      if (fit_->values[i].count == 0) continue;
      DamagedValues field = values_->field(i);
      field.records = fit_->values[i];
      values->push_back(std::move(field));
    }
  }
  return whole;
}

}  // namespace campofix::platform
