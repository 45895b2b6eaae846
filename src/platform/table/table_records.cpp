// Records of the current slot: moving, appending, reading and writing fields, and
// writing changes out. I/O failures go to the ErrorHandler with Retry and Default.
#include "platform/table/table_engine.h"
#include "platform/table/table_slot.h"
#include "platform/table/table_texts.h"

namespace campofix::platform {
namespace {

namespace texts = table_texts;

}  // namespace

// Turns the outcome of one move into the loop condition of go_top and skip: true ends the loop, on
// success or once the operator gives up, and false asks for another attempt. The callers of those
// two methods are not told which of the two endings it was.
bool TableEngine::settled(const Status& status, const Slot& s) {
  if (status) return true;
  return !operator_chose_retry(kReadError, texts::kReadError, s.shown, status);
}

void TableEngine::go_top() {
  Slot* s = current_slot_state();
  while (s && !settled(s->table->go_top(), *s)) {
  }
}

void TableEngine::skip() {
  Slot* s = current_slot_state();
  while (s && !settled(s->table->skip(), *s)) {
  }
}

// No current table counts as end of file, so a loop that runs until eof() ends at once instead of
// spinning.
bool TableEngine::eof() const {
  const Slot* s = current_slot_state();
  return s == nullptr || s->table->eof();
}

void TableEngine::append() {
  Slot* s = current_slot_state();
  while (s) {
    const Status status = s->table->append();
    // Corruption is reported and not retried, because another attempt would meet the same file;
    // other failures go through the Retry loop below.
    if (status.code() == Errc::corrupt) {
      report(kCorruption, texts::kCorruption, s->shown);
      return;
    }
    if (status || !operator_chose_retry(kWriteError, kWriteErrorText, s->shown, status)) {
      return;
    }
  }
}

// Gives 0 without a table. Positions start at 1, so the position checks in read_into and write
// turn 0 away without a special case.
int TableEngine::field_position(std::string_view name) const {
  const Slot* s = current_slot_state();
  return s ? s->table->field_position(name) : 0;
}

Value TableEngine::read(std::string_view name) { return read(field_position(name)); }

Value TableEngine::read(int position) {
  Value value;
  read_into(position, value);
  return value;
}

void TableEngine::read_into(int position, Value& value) {
  Slot* s = current_slot_state();
  if (s == nullptr || position < 1 || position > s->table->field_count()) {
    // Clears whatever the caller's value held from an earlier read, so that a bad position cannot
    // pass for a field's content.
    value = Value();
    return;
  }
  Status status = s->table->read_into(position, value);
  while (!status && operator_chose_retry(kReadError, texts::kReadError, s->shown, status)) {
    status = s->table->read_into(position, value);
  }
}

void TableEngine::write(std::string_view name, const Value& value) {
  write(field_position(name), value);
}

// EncodeResult::ok is also returned when there is no table, the position is out of range or the
// operator gave up on an I/O failure, so it does not prove that the value was stored. The alerts
// only silence the reports; the type or width result is returned either way.
EncodeResult TableEngine::write(int position, const Value& value, ValueAlerts alerts) {
  Slot* s = current_slot_state();
  if (s == nullptr || position < 1 || position > s->table->field_count()) return EncodeResult::ok;
  const std::string& field =
      s->table->layout().fields[static_cast<std::size_t>(position - 1)].def.name;
  for (;;) {
    Result<EncodeResult> result = s->table->write(position, value);
    if (!result) {
      if (operator_chose_retry(kWriteError, kWriteErrorText, s->shown, result.status())) {
        continue;
      }
      return EncodeResult::ok;
    }
    if (*result == EncodeResult::type_error && alerts.type) {
      report(kDataType, texts::kDataType, field);
    }
    // By now the table has dealt with the value: 1000 written to a field of width 5 with 2
    // decimals leaves ***** in the record, and then the field is reported by name.
    if (*result == EncodeResult::width_error && alerts.width) {
      report(kDataWidth, texts::kDataWidth, field);
    }
    return *result;
  }
}

std::string_view TableEngine::read_raw(int position) {
  Slot* s = current_slot_state();
  if (s == nullptr || position < 1 || position > s->table->field_count()) return {};
  Status status;
  const std::string_view bytes = s->table->read_raw(position, status);
  return status ? bytes : read_raw_again(*s, position, status);
}

// Called after a first failed attempt, so it asks the operator before it reads. The status is
// reset before each new read so that an old failure cannot be taken for the new outcome.
std::string_view TableEngine::read_raw_again(Slot& s, int position, Status failure) {
  while (operator_chose_retry(kReadError, texts::kReadError, s.shown, failure)) {
    failure = Status::ok();
    const std::string_view bytes = s.table->read_raw(position, failure);
    if (failure) return bytes;
  }
  return {};
}

std::string_view TableEngine::read_record() {
  Slot* s = current_slot_state();
  if (s == nullptr) return {};
  Status status;
  const std::string_view bytes = s->table->read_record(status);
  return status ? bytes : read_record_again(*s, status);
}

std::string_view TableEngine::read_record_again(Slot& s, Status failure) {
  while (operator_chose_retry(kReadError, texts::kReadError, s.shown, failure)) {
    failure = Status::ok();
    const std::string_view bytes = s.table->read_record(failure);
    if (failure) return bytes;
  }
  return {};
}

// The bytes must fill the field exactly, since nothing is padded or cut here: two bytes for a
// field of width 3 are refused and the record stays as it was.
void TableEngine::write_raw(int position, std::string_view bytes) {
  Slot* s = current_slot_state();
  if (s == nullptr) return;
  if (position < 1 || position > s->table->field_count() ||
      bytes.size() != static_cast<std::size_t>(s->table->field_width(position))) {
    bad_raw_write(*s, position);
    return;
  }
  if (const Status status = s->table->write_raw(position, bytes); !status) {
    write_raw_again(*s, position, bytes, status);
  }
}

void TableEngine::bad_raw_write(const Slot& s, int position) {
  const bool known = position >= 1 && position <= s.table->field_count();
  // Without a valid position there is no field to name, so the table's shown name takes its place
  // in the message.
  const std::string target =
      known ? s.table->layout().fields[static_cast<std::size_t>(position - 1)].def.name : s.shown;
  report(kArgumentError, texts::kArgumentError, target);
}

void TableEngine::write_raw_again(Slot& s, int position, std::string_view bytes, Status failure) {
  while (!failure && operator_chose_retry(kWriteError, kWriteErrorText, s.shown, failure)) {
    failure = s.table->write_raw(position, bytes);
  }
}

bool TableEngine::flush_slot(Slot& s, bool to_disk) {
  for (;;) {
    Status status = s.table->flush(clock_.today());
    // Syncing comes only after a successful flush, and Retry repeats both steps. False means that
    // the operator gave up.
    if (status && to_disk) status = s.table->sync();
    if (status) return true;
    if (!operator_chose_retry(kWriteError, kWriteErrorText, s.shown, status)) {
      return false;
    }
  }
}

// The slot is emptied whatever flush_slot answers, so the table is closed even when the operator
// gives up on the write.
void TableEngine::release(Slot& s) {
  (void)flush_slot(s, false);
  s.table.reset();
  s.alias.clear();
  s.shown.clear();
}

bool TableEngine::flush() {
  bool all = true;
  for (auto& s : slots_) {
    // A failure in one slot does not stop the loop; the remaining tables are still written, and
    // the result is false if one of them was given up.
    if (s && s->table && !flush_slot(*s, true)) all = false;
  }
  return all;
}

void TableEngine::close() {
  if (Slot* s = current_slot_state()) release(*s);
}

// Differs from close() in that flush_slot is not called before the table is dropped.
void TableEngine::close_unsaved() {
  if (Slot* s = current_slot_state()) {
    s->table.reset();
    s->alias.clear();
    s->shown.clear();
  }
}

void TableEngine::close_all() {
  for (auto& s : slots_) {
    if (s && s->table) release(*s);
  }
  set_current(1);
}

}  // namespace campofix::platform
