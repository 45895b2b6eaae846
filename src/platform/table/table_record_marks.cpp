// Per-record services beside the field values: deletion marks, memo references shared
// between two tables, runs of fields copied as bytes, and how a table's header fitted its
// file.
#include "platform/table/table_engine.h"
#include "platform/table/table_slot.h"
#include "platform/table/table_texts.h"

namespace campofix::platform {
namespace {

namespace texts = table_texts;

}  // namespace

// A failed read is asked again for as long as the handler answers Retry. On Default the mark reads
// as false, so a loop that must tell "not deleted" from "could not be read" has to compare
// given_up() before and after.
bool TableEngine::deleted() {
  Slot* s = current_slot_state();
  if (s == nullptr) return false;
  for (;;) {
    Result<bool> mark = s->table->deleted();
    if (mark) return *mark;
    if (!operator_chose_retry(kReadError, texts::kReadError, s->shown, mark.status())) {
      return false;
    }
  }
}

void TableEngine::set_deleted(bool deleted) {
  Slot* s = current_slot_state();
  if (s == nullptr) return;
  for (;;) {
    const Status status = s->table->set_deleted(deleted);
    // The handler is asked only when the status is a failure, since a success ends the test first.
    if (status || !operator_chose_retry(kWriteError, kWriteErrorText, s->shown, status)) {
      return;
    }
  }
}

void TableEngine::copy_memo_reference(int position, int from_slot, int from_position) {
  Slot* s = current_slot_state();
  if (s == nullptr) return;
  // Slots count from 1 and the vector from 0: with three slots, 3 gives index 2 and 4 is refused.
  // The test for at least 1 comes first, so no negative number reaches the unsigned cast.
  const bool known_slot = from_slot >= 1 && static_cast<std::size_t>(from_slot) <= slots_.size();
  Slot* from = known_slot ? slots_[static_cast<std::size_t>(from_slot - 1)].get() : nullptr;
  // A slot can exist without a table, so both are tested before the field counts are read through
  // them.
  if (from == nullptr || !from->table || position < 1 || position > s->table->field_count() ||
      from_position < 1 || from_position > from->table->field_count()) {
    report(kArgumentError, texts::kArgumentError, s->shown);
    return;
  }
  for (;;) {
    const Status status = s->table->copy_memo_reference(position, *from->table, from_position);
    if (status) return;
    // Wrong arguments would fail the same way each time, so they are reported without offering
    // Retry; other failures go round the loop.
    if (status.code() == Errc::invalid) {
      report(kArgumentError, texts::kArgumentError, s->shown);
      return;
    }
    if (!operator_chose_retry(kWriteError, kWriteErrorText, s->shown, status)) {
      return;
    }
  }
}

// Only the source slot is checked here. Positions and count go to the table's own copy_fields,
// whose Errc::invalid becomes the argument error.
void TableEngine::copy_fields(int position, int from_slot, int from_position, int count) {
  Slot* s = current_slot_state();
  if (s == nullptr) return;
  const bool known_slot = from_slot >= 1 && static_cast<std::size_t>(from_slot) <= slots_.size();
  Slot* from = known_slot ? slots_[static_cast<std::size_t>(from_slot - 1)].get() : nullptr;
  if (from == nullptr || !from->table) {
    report(kArgumentError, texts::kArgumentError, s->shown);
    return;
  }
  for (;;) {
    const Status status = s->table->copy_fields(position, *from->table, from_position, count);
    if (status) return;
    if (status.code() == Errc::invalid) {
      report(kArgumentError, texts::kArgumentError, s->shown);
      return;
    }
    if (!operator_chose_retry(kWriteError, kWriteErrorText, s->shown, status)) return;
  }
}

SizeFit TableEngine::size_fit() const {
  const Slot* s = current_slot_state();
  return s ? s->table->size_fit() : SizeFit{};
}

// 0 stands for an empty table as well as for no table.
std::uint64_t TableEngine::record_count() const {
  const Slot* s = current_slot_state();
  return s ? s->table->count() : 0;
}

std::vector<DamagedValues> TableEngine::damaged_values() const {
  const Slot* s = current_slot_state();
  return s ? s->table->damaged_values() : std::vector<DamagedValues>{};
}

// A failed read comes back as nullopt without reaching the handler, so it offers no Retry and
// leaves given_up() as it was.
std::optional<SizeFit> TableEngine::fit_read_back() {
  Slot* s = current_slot_state();
  if (s == nullptr) return std::nullopt;
  StepMeter read(progress_, Step::read_back);
  Result<SizeFit> fit = s->table->fit_read_back(&read);
  if (!fit) return std::nullopt;
  return *fit;
}

void TableEngine::read_whole_records() {
  if (Slot* s = current_slot_state()) s->table->read_whole_records();
}

std::optional<std::string> TableEngine::tail_bytes(std::uint64_t from, std::size_t max) {
  Slot* s = current_slot_state();
  // No table gives an empty text, as the end of the tail does; nullopt is kept for a failed read.
  if (s == nullptr) return std::string();
  Result<std::string> bytes = s->table->tail_bytes(from, max);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace campofix::platform
