// A block of a rebuild's records merged on a worker thread: the source's records as stored,
// the rebuilt records made from them, their rows made ready for the sink, and their control
// totals. A record that needs the engine (a value error whose alert is still to show, a memo
// that could not be read) ends the block there: it and the records after it are given back,
// to be copied through the engine in their turn.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/memo_file.h"
#include "platform/table/table_engine.h"
#include "repair/byte_record.h"
#include "repair/control_totals.h"
#include "repair/copy_plan.h"
#include "repair/record_merge.h"

namespace campofix::repair {

struct RecordBlock {
  std::uint64_t first = 0;    // the source's record index (0-based) of its first record
  std::size_t count = 0;      // records in `source`
  std::string_view source;    // as stored, one after the other
  std::vector<char> rebuilt;  // the records merged, one after the other
  std::size_t merged = 0;     // how many: `count` unless some were given back
  std::string rows;
  std::vector<std::uint32_t> lengths;  // of each row in `rows`
  // Before each merged record and after the last, the rows and bytes of rows before it.
  std::vector<std::uint32_t> rows_before;
  std::vector<std::size_t> bytes_before;
  std::vector<platform::ValueAlerts> alerts;  // the value errors still to show, per field
  std::optional<TotalsCounter> before;        // of the source's records merged
  std::optional<TotalsCounter> after;         // of the rebuilt ones
  std::exception_ptr thrown;
  std::atomic<bool> done = false;  // merged: what it holds may be read
};

// Whether workers may merge the records of this plan: every field it names is in its
// table, and the records are as long as their fields make them.
bool merges_as_bytes(const CopyPlan& plan);

// One worker's merge of blocks, with its own memo reader and values.
class BlockMerger {
 public:
  // `rows` null: no rows wanted. `before` and `after` are the counters a block starts from.
  BlockMerger(const CopyPlan& plan, std::string_view table, platform::MemoReader memos,
              const RowMaker* rows, const TotalsCounter& before, const TotalsCounter& after);
  void merge(RecordBlock& block);

 private:
  struct Span {
    std::size_t to = 0;
    std::size_t from = 0;
    std::size_t length = 0;
  };

  const CopyPlan& plan_;
  platform::MemoReader memos_;
  const RowMaker* rows_;
  ByteRecord record_;
  RecordMerge<ByteRecord> merge_;
  std::vector<Span> runs_;
  const TotalsCounter& before_;
  const TotalsCounter& after_;
};

}  // namespace campofix::repair
