// What a record loop on several threads asks of the engine: records read and appended by
// the block, the layout its workers place fields by, and a reader of the memos. The reads
// here report nothing; the loop meets a failure again through the engine's own reads.
#include "platform/table/table_engine.h"
#include "platform/table/table_slot.h"
#include "platform/table/table_texts.h"

namespace campofix::platform {

void TableEngine::go_to(std::uint64_t number) {
  Slot* s = current_slot_state();
  while (s && !settled(s->table->go_to(number > 0 ? number - 1 : 0), *s)) {
  }
}

TableLayout TableEngine::layout() const {
  const Slot* s = current_slot_state();
  return s ? s->table->layout() : TableLayout{};
}

Result<std::size_t> TableEngine::read_records(std::uint64_t first, char* buffer,
                                              std::size_t count) {
  Slot* s = current_slot_state();
  if (s == nullptr) return std::size_t{0};
  return s->table->read_records_at(first, buffer, count);
}

std::size_t TableEngine::append_records(std::string_view records) {
  Slot* s = current_slot_state();
  while (s) {
    Result<std::size_t> taken = s->table->append_records(records);
    if (taken) return *taken;
    if (taken.status().code() == Errc::corrupt) {
      report(kCorruption, table_texts::kCorruption, s->shown);
      return 0;
    }
    if (!operator_chose_retry(kWriteError, kWriteErrorText, s->shown, taken.status())) return 0;
  }
  return 0;
}

std::size_t TableEngine::records_per_read() const {
  const Slot* s = current_slot_state();
  return s ? s->table->window_records() : 1;
}

MemoReader TableEngine::memo_reader() const {
  const Slot* s = current_slot_state();
  return s && s->table->memo() ? MemoReader(s->table->memo()) : MemoReader();
}

}  // namespace campofix::platform
