// The engine's thread keeps a few blocks per worker in flight, reading the next while the
// workers merge, and waits only for the oldest, which it must write first.
#include "repair/record_workers.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "repair/record_block.h"

namespace campofix::repair {
namespace {

constexpr std::size_t kBlocksPerWorker = 2;

// The worker threads and the blocks waiting for them. The threads stop when it goes, each
// after the block it is merging; blocks still waiting are left as they are.
class WorkerThreads {
 public:
  WorkerThreads(int count, const CopyPlan& plan, std::string_view table,
                const platform::MemoReader& memos, const RowMaker* rows,
                const TotalsCounter& before, const TotalsCounter& after) {
    for (int i = 0; i < count; ++i) {
      threads_.emplace_back([this, &plan, table, memos, rows, &before, &after] {
        BlockMerger merger(plan, table, memos, rows, before, after);
        work(merger);
      });
    }
  }
  ~WorkerThreads() {
    {
      const std::lock_guard held(lock_);
      stop_ = true;
    }
    waiting_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  void submit(RecordBlock& block) {
    {
      const std::lock_guard held(lock_);
      block.done = false;
      queue_.push_back(&block);
    }
    waiting_.notify_one();
  }

  // Until `block` is merged; what the merge threw is thrown here.
  void wait(RecordBlock& block) {
    std::unique_lock held(lock_);
    merged_.wait(held, [&block] { return block.done; });
    if (block.thrown) std::rethrow_exception(std::exchange(block.thrown, nullptr));
  }

 private:
  void work(BlockMerger& merger) {
    for (;;) {
      RecordBlock* block = nullptr;
      {
        std::unique_lock held(lock_);
        waiting_.wait(held, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        block = queue_.front();
        queue_.pop_front();
      }
      try {
        merger.merge(*block);
      } catch (...) {
        block->thrown = std::current_exception();
      }
      {
        const std::lock_guard held(lock_);
        block->done = true;
      }
      merged_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable waiting_;
  std::condition_variable merged_;
  std::deque<RecordBlock*> queue_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// The engine's side: reading blocks, and writing what the workers merged in record order.
class BlockOrder {
 public:
  BlockOrder(platform::TableEngine& tables, CopySlots slots, const CopyPlan& plan,
             DivergenceSink* divergences, EngineCopy& engine)
      : tables_(tables), slots_(slots), plan_(plan), divergences_(divergences), engine_(engine) {}

  // The next block's records from `first` on, `count` at most; false when none could be read.
  bool read(RecordBlock& block, std::uint64_t first, std::size_t count) {
    const std::size_t length = plan_.source.record_length;
    block.source.resize(count * length);
    (void)tables_.select_slot(slots_.source);
    platform::Result<std::size_t> got = tables_.read_records(first, block.source.data(), count);
    if (!got || *got == 0) return false;
    block.first = first;
    block.count = *got;
    block.alerts = engine_.alerts();
    return true;
  }

  // The block's merged records appended and its rows given, record by record as the appends
  // reach the file (each append that writes the buffer out comes before the rows of its
  // record), then the records it gave back copied through the engine.
  void write(RecordBlock& block) {
    const std::size_t length = plan_.rebuilt.record_length;
    (void)tables_.select_slot(slots_.rebuilt);
    for (std::size_t j = 0; j < block.merged;) {
      const std::string_view rest(block.rebuilt.data() + j * length, (block.merged - j) * length);
      const std::size_t taken = tables_.append_records(rest);
      // A failed append leaves the copy at that record, whose rows it still gives.
      const std::size_t end = j + std::max<std::size_t>(taken, 1);
      give_rows(block, j, end);
      if (taken == 0) return;
      j = end;
    }
    engine_.before().add_counts(*block.before);
    engine_.after().add_counts(*block.after);
    if (block.merged < block.count && !engine_.failed()) {
      engine_.copy_records(block.first + block.merged, block.first + block.count);
    }
  }

 private:
  void give_rows(const RecordBlock& block, std::size_t from, std::size_t to) {
    if (divergences_ == nullptr) return;
    const std::uint32_t first = block.rows_before[from];
    const std::uint32_t last = block.rows_before[to];
    if (first == last) return;
    const std::size_t start = block.bytes_before[from];
    divergences_->add_made(
        std::string_view(block.rows).substr(start, block.bytes_before[to] - start),
        std::span<const std::uint32_t>(block.lengths).subspan(first, last - first));
  }

  platform::TableEngine& tables_;
  CopySlots slots_;
  const CopyPlan& plan_;
  DivergenceSink* divergences_;
  EngineCopy& engine_;
};

}  // namespace

void copy_on_workers(platform::TableEngine& tables, CopySlots slots, const CopyPlan& plan,
                     std::string_view table, DivergenceSink* divergences, EngineCopy& engine,
                     int workers, std::size_t block_bytes) {
  (void)tables.select_slot(slots.source);
  const std::uint64_t total = tables.record_count();
  const std::size_t per_block = std::max<std::size_t>(1, block_bytes / plan.source.record_length);
  const std::unique_ptr<RowMaker> rows = divergences ? divergences->row_maker() : nullptr;
  TotalsCounter before(plan.source.structure());
  TotalsCounter after(plan.rebuilt.structure());
  after.pair_with(before);
  const std::size_t depth = kBlocksPerWorker * static_cast<std::size_t>(std::max(workers, 1));
  std::vector<std::unique_ptr<RecordBlock>> blocks;
  std::vector<RecordBlock*> idle;
  for (std::size_t i = 0; i < depth; ++i) {
    blocks.push_back(std::make_unique<RecordBlock>());
    idle.push_back(blocks.back().get());
  }
  BlockOrder order(tables, slots, plan, divergences, engine);
  WorkerThreads threads(std::max(workers, 1), plan, table, tables.memo_reader(), rows.get(), before,
                        after);
  std::deque<RecordBlock*> flight;
  std::uint64_t next = 0;
  bool read_failed = false;
  while (!engine.failed()) {
    while (!read_failed && next < total && !idle.empty()) {
      RecordBlock& block = *idle.back();
      if (!order.read(block, next,
                      static_cast<std::size_t>(std::min<std::uint64_t>(per_block, total - next)))) {
        read_failed = true;
        break;
      }
      idle.pop_back();
      next += block.count;
      flight.push_back(&block);
      threads.submit(block);
    }
    if (flight.empty()) {
      if (next >= total) break;
      // What could not be read ahead is read through the engine, which meets the failure.
      const std::uint64_t end = std::min<std::uint64_t>(next + per_block, total);
      engine.copy_records(next, end);
      next = end;
      read_failed = false;
      continue;
    }
    RecordBlock& oldest = *flight.front();
    threads.wait(oldest);
    order.write(oldest);
    flight.pop_front();
    idle.push_back(&oldest);
  }
  (void)tables.select_slot(slots.source);
  if (!engine.failed()) tables.go_to(total + 1);
}

}  // namespace campofix::repair
