// The record copy on worker threads. The engine's thread reads the source's records by the
// block, straight from its file, and hands each block to a worker, which merges it as bytes
// (record_block.h); it then takes the blocks back in record order and is the one writer of
// both files: it appends each block's records to the rebuilt table and gives its rows to the
// sink, record by record as the appends reach the file, so that every alert comes where the
// copy through the engine would show it. A block that gave records back has them copied
// through the engine (engine_copy.h) in their turn, with their alerts, before the next block
// is taken; so does a block whose read failed, which meets that failure again there. The
// control totals of each block are added to the engine copy's, exactly, in any order.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/table/table_engine.h"
#include "repair/copy_plan.h"
#include "repair/divergence.h"
#include "repair/engine_copy.h"

namespace campofix::repair {

// Every record of the source, as `engine.copy_all()` would copy them, on `workers` threads
// (one at least) in blocks of about `block_bytes` of the source's records. The plan must
// merge as bytes (merges_as_bytes).
void copy_on_workers(platform::TableEngine& tables, CopySlots slots, const CopyPlan& plan,
                     std::string_view table, DivergenceSink* divergences, EngineCopy& engine,
                     int workers, std::size_t block_bytes);

}  // namespace campofix::repair
