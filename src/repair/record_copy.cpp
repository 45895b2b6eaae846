/*
 * Plans the copy once, then refills the table either with worker threads or through the engine
 * alone. Both ways go through the same EngineCopy, whose counters supply the totals at the end.
 */
#include "repair/record_copy.h"

#include "repair/engine_copy.h"
#include "repair/record_block.h"
#include "repair/record_workers.h"

namespace campofix::repair {

void copy_records(platform::TableEngine& tables, CopySlots slots, const platform::STRU& VNOVASTRU,
                  const DUPL_MAP& XREGDUPL, std::string_view table, DivergenceSink* divergences,
                  RebuildTotals& totals, RecordThreads threads,
                  const platform::MemoFit* blank_unnamed, platform::Meter* meter) {
  const CopyPlan plan = plan_copy(tables, slots, VNOVASTRU, XREGDUPL);
  EngineCopy engine(tables, slots, plan, table, divergences, blank_unnamed, meter);
  (void)tables.select_slot(slots.source);
  const std::size_t length = plan.source.record_length;
  // The size must exceed one block: at the default 262144 bytes, 1024 records of 256 bytes stay on
  // the engine's thread and 1025 may go to workers.
  const bool blocks = length > 0 && tables.record_count() * length > threads.block_bytes;
  if (threads.workers > 0 && blocks && blank_unnamed == nullptr && merges_as_bytes(plan)) {
    copy_on_workers(tables, slots, plan, table, divergences, engine, threads.workers,
                    threads.block_bytes);
  } else {
    engine.copy_all();
  }
  totals = {engine.before().totals(), engine.after().totals()};
}

}  // namespace campofix::repair
