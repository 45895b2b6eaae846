// The records a merge reads and writes when they are the engine's: the current record of
// the source slot and the one just appended to the rebuilt slot. Every access goes through
// the engine, so a failure reaches the error handler where it happens, with Retry and
// Default, and a value error with its alert.
#pragma once

#include <string_view>

#include "platform/table/table_engine.h"
#include "repair/copy_plan.h"
#include "repair/divergence.h"

namespace campofix::repair {

class EngineRecord {
 public:
  EngineRecord(platform::TableEngine& tables, CopySlots slots, DivergenceSink* divergences)
      : tables_(tables), slots_(slots), divergences_(divergences) {}

  std::string_view source_raw(int position) {
    on(slots_.source);
    return tables_.read_raw(position);
  }
  void source_value(int position, platform::Value& into) {
    on(slots_.source);
    tables_.read_into(position, into);
  }
  void copy_memo_reference(int target, int from) {
    on(slots_.rebuilt);
    tables_.copy_memo_reference(target, slots_.source, from);
  }
  void write_raw(int target, std::string_view bytes) {
    on(slots_.rebuilt);
    tables_.write_raw(target, bytes);
  }
  platform::EncodeResult write(int target, const platform::Value& value,
                               platform::ValueAlerts alerts) {
    on(slots_.rebuilt);
    return tables_.write(target, value, alerts);
  }
  void kept_value(int target, platform::Value& into) {
    on(slots_.rebuilt);
    tables_.read_into(target, into);
  }
  std::string_view kept_raw(int target) {
    on(slots_.rebuilt);
    return tables_.read_raw(target);
  }
  void emit(const Divergence& row) { divergences_->add(row); }

 private:
  void on(int slot) {
    if (tables_.current_slot() != slot) (void)tables_.select_slot(slot);
  }

  platform::TableEngine& tables_;
  CopySlots slots_;
  DivergenceSink* divergences_;
};

}  // namespace campofix::repair
