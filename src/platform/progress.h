// How far the work on a table has come, told as it goes to whoever shows it: the table
// worked, the steps of its work (a copy, its verification, the rebuild, its read back, ...)
// and how far each has come. Work that nobody watches is given no Progress (a null pointer)
// and tells nothing. Steps may run on two threads at once (the backup copies beside the
// rebuild), and each may report from the thread it runs on: a Progress takes calls from
// several threads.
#pragma once

#include <cstdint>
#include <string_view>

namespace campofix::platform {

// The steps a progress display names.
enum class Step {
  examination,   // a table read as its open measures it: its records counted and judged
  totals,        // its control totals counted (the check)
  copy,          // a backup copy's bytes (or a copy put back)
  verification,  // the copy read back against its file
  rebuild,       // the records copied into the rebuilt table
  read_back,     // the rebuilt or mended table read back once flushed
  mend,          // the table's bytes copied beside it for the mend of its count or tail
  comparison,    // the table in place compared with a rebuild made again (the restore)
};

// How many records a loop over a table's records goes between two reports to its Meter:
// often enough for a display drawn a few times a second, seldom enough to cost nothing.
inline constexpr std::uint64_t kRecordsMetered = 1024;

// Where one step tells how far it has come: `done` of `total` (bytes or records; total 0
// when not known).
class Meter {
 public:
  virtual ~Meter() = default;
  virtual void at(std::uint64_t done, std::uint64_t total) = 0;
};

class Progress {
 public:
  virtual ~Progress() = default;
  // The work on one table, by its name, from its start to its end.
  virtual void begin_table(std::string_view name) = 0;
  virtual void end_table() = 0;
  // One step of it: begin_step gives the number the others name it by.
  virtual int begin_step(Step step) = 0;
  virtual void advance(int step, std::uint64_t done, std::uint64_t total) = 0;
  virtual void end_step(int step) = 0;
  // A thread that waits for another's step says so a few times a second, so that what is
  // shown may be drawn again meanwhile.
  virtual void waiting() = 0;
};

// One step while it lives, as a Meter; with no Progress it tells nothing.
class StepMeter final : public Meter {
 public:
  StepMeter(Progress* progress, Step step)
      : progress_(progress), id_(progress != nullptr ? progress->begin_step(step) : 0) {}
  ~StepMeter() override {
    if (progress_ != nullptr) progress_->end_step(id_);
  }
  StepMeter(const StepMeter&) = delete;
  StepMeter& operator=(const StepMeter&) = delete;

  void at(std::uint64_t done, std::uint64_t total) override {
    if (progress_ != nullptr) progress_->advance(id_, done, total);
  }

 private:
  Progress* progress_;
  int id_;
};

// The work on one table while it lives; with no Progress it tells nothing.
class TableProgress {
 public:
  TableProgress(Progress* progress, std::string_view name) : progress_(progress) {
    if (progress_ != nullptr) progress_->begin_table(name);
  }
  ~TableProgress() {
    if (progress_ != nullptr) progress_->end_table();
  }
  TableProgress(const TableProgress&) = delete;
  TableProgress& operator=(const TableProgress&) = delete;

 private:
  Progress* progress_;
};

}  // namespace campofix::platform
