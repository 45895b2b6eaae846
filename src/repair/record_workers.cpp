// The engine's thread keeps a few blocks per worker in flight, reading the next while the
// workers merge, and waits only for the oldest, which it must write first.
#include "repair/record_workers.h"

#include <algorithm>
#include <atomic>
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

// A thread that finds nothing to do looks again this many times, giving its core away in
// between, before it sleeps: a block takes a fraction of a millisecond, about what waking a
// sleeping thread takes.
constexpr int kLooksBeforeSleep = 200;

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
    block.done = false;
    bool wake = false;
    {
      const std::lock_guard held(lock_);
      queue_.push_back(&block);
      queued_ = queue_.size();
      wake = sleeping_ > 0;
    }
    if (wake) waiting_.notify_one();
  }

  // Until `block` is merged; what the merge threw is thrown here.
  void wait(RecordBlock& block) {
    for (int look = 0; look < kLooksBeforeSleep && !block.done; ++look) std::this_thread::yield();
    if (!block.done) {
      std::unique_lock held(lock_);
      ++waiting_for_block_;
      merged_.wait(held, [&block] { return block.done.load(); });
      --waiting_for_block_;
    }
    if (block.thrown) std::rethrow_exception(std::exchange(block.thrown, nullptr));
  }

 private:
  void work(BlockMerger& merger) {
    for (;;) {
      for (int look = 0; look < kLooksBeforeSleep && queued_ == 0; ++look) {
        std::this_thread::yield();
      }
      RecordBlock* block = nullptr;
      {
        std::unique_lock held(lock_);
        while (!stop_ && queue_.empty()) {
          ++sleeping_;
          waiting_.wait(held);
          --sleeping_;
        }
        if (stop_) return;
        block = queue_.front();
        queue_.pop_front();
        queued_ = queue_.size();
      }
      try {
        merger.merge(*block);
      } catch (...) {
        block->thrown = std::current_exception();
      }
      bool wake = false;
      {
        const std::lock_guard held(lock_);
        block->done = true;
        wake = waiting_for_block_ > 0;
      }
      if (wake) merged_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable waiting_;
  std::condition_variable merged_;
  std::deque<RecordBlock*> queue_;
  std::atomic<std::size_t> queued_ = 0;  // queue_'s size, looked at without the lock
  int sleeping_ = 0;                     // workers waiting on `waiting_`
  int waiting_for_block_ = 0;            // the engine's thread, on `merged_`
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// What one read of the source brought: the records of one read of the engine's (see
// TableEngine::records_per_read), shared by the blocks cut from it.
struct Window {
  std::vector<char> bytes;
  std::uint64_t first = 0;
  std::size_t count = 0;
  std::size_t cut = 0;  // records already cut into blocks
  int blocks = 0;       // blocks cut from it not yet written
};

struct Flight {
  RecordBlock block;
  Window* window = nullptr;
};

// The engine's side: the source read a window at a time, cut into blocks, and what the
// workers merged written in record order.
class BlockOrder {
 public:
  BlockOrder(platform::TableEngine& tables, CopySlots slots, const CopyPlan& plan,
             DivergenceSink* divergences, EngineCopy& engine, std::size_t per_block)
      : tables_(tables),
        slots_(slots),
        plan_(plan),
        divergences_(divergences),
        engine_(engine),
        per_block_(per_block) {
    (void)tables_.select_slot(slots_.source);
    total_ = tables_.record_count();
    per_read_ = tables_.records_per_read();
  }

  // The next block into `flight`, a window read for it when the last is cut up; false when
  // there is none to cut: every record read, or the read failed, or no window is free.
  bool cut(Flight& flight) {
    if (window_ == nullptr || window_->cut == window_->count) {
      if (failed_ || next_ >= total_ || !read_window()) return false;
    }
    Window& window = *window_;
    const std::size_t count = std::min(per_block_, window.count - window.cut);
    const std::size_t length = plan_.source.record_length;
    flight.window = &window;
    flight.block.first = window.first + window.cut;
    flight.block.count = count;
    flight.block.source =
        std::string_view(window.bytes.data() + window.cut * length, count * length);
    flight.block.alerts = engine_.alerts();
    window.cut += count;
    ++window.blocks;
    return true;
  }

  // Every record read was cut into blocks: with none in flight either, the copy is over, or
  // a read failed there and the engine copies that window's records, meeting its failure.
  bool copy_failed_window() {
    if (!failed_) return false;
    const std::uint64_t end = std::min<std::uint64_t>(next_ + per_read_, total_);
    engine_.copy_records(next_, end);
    next_ = end;
    failed_ = false;
    return true;
  }

  // The block's merged records appended and its rows given, record by record as the appends
  // reach the file (each append that writes the buffer out comes before the rows of its
  // record), then the records it gave back copied through the engine.
  void write(Flight& flight) {
    RecordBlock& block = flight.block;
    const std::size_t length = plan_.rebuilt.record_length;
    --flight.window->blocks;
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
    engine_.copied(block.first + block.merged);
    if (block.merged < block.count && !engine_.failed()) {
      engine_.copy_records(block.first + block.merged, block.first + block.count);
    }
  }

  // The source left at its end, as the copy through the engine leaves it.
  void finish() {
    (void)tables_.select_slot(slots_.source);
    if (!engine_.failed()) tables_.go_to(total_ + 1);
  }

 private:
  bool read_window() {
    Window* free = nullptr;
    for (const auto& window : windows_) {
      if (window->blocks == 0 && window.get() != window_) free = window.get();
    }
    if (free == nullptr) {
      if (windows_.size() > kWindowsAtMost) return false;
      windows_.push_back(std::make_unique<Window>());
      free = windows_.back().get();
    }
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(per_read_, total_ - next_));
    free->bytes.resize(count * plan_.source.record_length);
    (void)tables_.select_slot(slots_.source);
    platform::Result<std::size_t> got = tables_.read_records(next_, free->bytes.data(), count);
    // Anything short of the whole read is left to the engine, which reads it again.
    if (!got || *got != count) {
      failed_ = true;
      return false;
    }
    free->first = next_;
    free->count = count;
    free->cut = 0;
    window_ = free;
    next_ += count;
    return true;
  }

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

  static constexpr std::size_t kWindowsAtMost = 64;

  platform::TableEngine& tables_;
  CopySlots slots_;
  const CopyPlan& plan_;
  DivergenceSink* divergences_;
  EngineCopy& engine_;
  std::size_t per_block_;
  std::uint64_t total_ = 0;
  std::size_t per_read_ = 1;
  std::vector<std::unique_ptr<Window>> windows_;
  Window* window_ = nullptr;  // the one blocks are cut from
  std::uint64_t next_ = 0;    // the first record not read
  bool failed_ = false;       // the read from next_ on failed
};

}  // namespace

void copy_on_workers(platform::TableEngine& tables, CopySlots slots, const CopyPlan& plan,
                     std::string_view table, DivergenceSink* divergences, EngineCopy& engine,
                     int workers, std::size_t block_bytes) {
  const std::size_t per_block = std::max<std::size_t>(1, block_bytes / plan.source.record_length);
  const std::unique_ptr<RowMaker> rows = divergences ? divergences->row_maker() : nullptr;
  TotalsCounter before(plan.source.structure());
  TotalsCounter after(plan.rebuilt.structure());
  after.pair_with(before);
  const std::size_t depth = kBlocksPerWorker * static_cast<std::size_t>(std::max(workers, 1));
  std::vector<std::unique_ptr<Flight>> flights;
  std::vector<Flight*> idle;
  for (std::size_t i = 0; i < depth; ++i) {
    flights.push_back(std::make_unique<Flight>());
    idle.push_back(flights.back().get());
  }
  BlockOrder order(tables, slots, plan, divergences, engine, per_block);
  (void)tables.select_slot(slots.source);
  WorkerThreads threads(std::max(workers, 1), plan, table, tables.memo_reader(), rows.get(), before,
                        after);
  std::deque<Flight*> flight;
  while (!engine.failed()) {
    while (!idle.empty() && order.cut(*idle.back())) {
      flight.push_back(idle.back());
      idle.pop_back();
      threads.submit(flight.back()->block);
    }
    if (flight.empty()) {
      if (order.copy_failed_window()) continue;
      break;
    }
    Flight& oldest = *flight.front();
    threads.wait(oldest.block);
    order.write(oldest);
    flight.pop_front();
    idle.push_back(&oldest);
  }
  order.finish();
}

}  // namespace campofix::repair
