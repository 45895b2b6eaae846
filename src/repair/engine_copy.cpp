/*
 * Walks the source in physical order and appends one rebuilt record for each it reads, switching
 * the engine between two slots. Plain runs of fields are copied directly; the merge chooses among
 * the source's values first and writes its fields after the runs. Totals of both sides grow along
 * the way, and a failure given up ends the loop before the next record.
 */
#include "repair/engine_copy.h"

namespace campofix::repair {

EngineCopy::EngineCopy(platform::TableEngine& tables, CopySlots slots, const CopyPlan& plan,
                       std::string_view table, DivergenceSink* divergences,
                       const platform::MemoFit* blank_unnamed, platform::Meter* meter)
    : tables_(tables),
      slots_(slots),
      plan_(plan),
      divergences_(divergences),
      record_(tables, slots, divergences),
      merge_(plan, table, blank_unnamed),
      alerts_(plan.fields.size()),
      before_(plan.source.structure()),
      after_(plan.rebuilt.structure()),
      given_up_before_(tables.given_up()),
      meter_(meter) {
  after_.pair_with(before_);
  (void)tables_.select_slot(slots_.source);
  // given_up_before_ was read in the initializer list, so a failure given up during this count
  // already makes failed() true.
  records_ = tables_.record_count();
}

void EngineCopy::copy_all() {
  (void)tables_.select_slot(slots_.source);
  tables_.go_top();
  for (std::uint64_t number = 1; !tables_.eof() && !failed(); ++number) {
    copy_current(number);
    tables_.skip();
  }
}

void EngineCopy::copy_records(std::uint64_t first, std::uint64_t end) {
  (void)tables_.select_slot(slots_.source);
  // go_to() counts from 1: `first` 4 and `end` 6 copy records 5 and 6.
  tables_.go_to(first + 1);
  for (std::uint64_t at = first; at < end && !tables_.eof() && !failed(); ++at) {
    copy_current(at + 1);
    tables_.skip();
  }
}

void EngineCopy::copy_current(std::uint64_t number) {
  // Only the records before this one are finished.
  copied(number - 1);
  merge_.set_record(number);
  // Read while the source is current; after append() the current record is the new one.
  const bool deleted = tables_.deleted();
  merge_.choose(record_);
  (void)tables_.select_slot(slots_.source);
  // Must precede after_.add_current(), which is handed before_ for the same record.
  before_.add_current(tables_);
  (void)tables_.select_slot(slots_.rebuilt);
  tables_.append();
  if (deleted) tables_.set_deleted(true);
  for (const Run& run : plan_.runs) {
    tables_.copy_fields(run.target, slots_.source, run.source, run.count);
  }
  merge_.write_fields(record_, alerts_, divergences_ != nullptr, after_);
  (void)tables_.select_slot(slots_.rebuilt);
  after_.add_current(tables_, &before_);
  (void)tables_.select_slot(slots_.source);
}

}  // namespace campofix::repair
