/*
 * Turns reports of progress into the text of one status line. Each public method takes the mutex,
 * changes the company, table or list of steps, and then calls draw() or take_away(). draw()
 * decides whether anything may show now and passes the result of text() to the line. Those private
 * helpers take no lock themselves: the mutex is not recursive, so they must be called with it held
 * and must not call a public method.
 */
#include "driver/progress_display.h"

#include <algorithm>
#include <utility>

#include "driver/progress_texts.h"
#include "driver/shown_path.h"

namespace campofix::driver {
namespace {

std::string_view word(platform::Step step) {
  switch (step) {
    case platform::Step::examination:
      return progress_texts::kExamination;
    case platform::Step::totals:
      return progress_texts::kTotals;
    case platform::Step::copy:
      return progress_texts::kCopy;
    case platform::Step::verification:
      return progress_texts::kVerification;
    case platform::Step::rebuild:
      return progress_texts::kRebuild;
    case platform::Step::read_back:
      return progress_texts::kReadBack;
    case platform::Step::mend:
      return progress_texts::kMend;
    case platform::Step::comparison:
      return progress_texts::kComparison;
  }
  return progress_texts::kExamination;
}

}  // namespace

ProgressDisplay::ProgressDisplay(platform::Clock& clock, platform::StatusLine& line,
                                 ProgressPace pace)
    : clock_(clock), line_(line), pace_(pace), owner_(std::this_thread::get_id()) {}

ProgressDisplay::~ProgressDisplay() {
  const std::lock_guard lock(mutex_);
  take_away();
}

void ProgressDisplay::company(std::string shown) {
  const std::lock_guard lock(mutex_);
  company_ = std::move(shown);
  // Passes over the interval only; with a table open, the pace's delay still holds the drawing
  // back.
  draw(true);
}

void ProgressDisplay::hide() {
  const std::lock_guard lock(mutex_);
  take_away();
}

void ProgressDisplay::begin_table(std::string_view name) {
  const std::lock_guard lock(mutex_);
  table_ = name;
  table_since_ = clock_.now_ms();
  steps_.clear();
  draw(false);
}

void ProgressDisplay::end_table() {
  const std::lock_guard lock(mutex_);
  table_.clear();
  steps_.clear();
  // Where a table shows only after a while, nothing of it outlasts it.
  if (pace_.delay_ms > 0) {
    take_away();
  } else {
    draw(false);
  }
}

int ProgressDisplay::begin_step(platform::Step step) {
  const std::lock_guard lock(mutex_);
  // Ids count up from 1 and are not reused when a step ends, so a late report for an ended step
  // matches nothing. Steps show in the order they began.
  steps_.push_back({++next_id_, step, 0, 0});
  draw(false);
  return next_id_;
}

void ProgressDisplay::advance(int step, std::uint64_t done, std::uint64_t total) {
  const std::lock_guard lock(mutex_);
  for (Active& active : steps_) {
    if (active.id != step) continue;
    active.done = done;
    active.total = total;
  }
  draw(false);
}

void ProgressDisplay::end_step(int step) {
  const std::lock_guard lock(mutex_);
  std::erase_if(steps_, [step](const Active& active) { return active.id == step; });
  draw(false);
}

void ProgressDisplay::waiting() {
  const std::lock_guard lock(mutex_);
  draw(false);
}

void ProgressDisplay::draw(bool now) {
  if (std::this_thread::get_id() != owner_) return;
  if (table_.empty() && company_.empty()) return;
  const std::int64_t at = clock_.now_ms();
  if (!table_.empty() && at - table_since_ < pace_.delay_ms) return;
  if (!now && shown_ && at - drawn_at_ < pace_.interval_ms) return;
  const std::string shown = text();
  // Set even when the text turns out unchanged, so the next attempt waits a full interval again.
  drawn_at_ = at;
  if (shown_ && shown == drawn_) return;
  line_.show(shown);
  drawn_ = shown;
  shown_ = true;
}

void ProgressDisplay::take_away() {
  // shown_ makes a second call harmless: the line is cleared once for each time it was put up.
  if (!shown_ || std::this_thread::get_id() != owner_) return;
  line_.clear();
  shown_ = false;
  drawn_.clear();
}

std::string ProgressDisplay::text() const {
  if (table_.empty()) return company_;
  std::string out = company_.empty() ? table_ : shown_in(company_, table_);
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    const Active& active = steps_[i];
    out += i == 0 ? ": " : ", ";
    out += word(active.step);
    // A total of 0 means the size is not known yet, so the step shows without a figure. Otherwise
    // the percentage is rounded down: 7 of 300 gives 700 / 300 = 2, and 100 appears only once done
    // reaches the total.
    if (active.total > 0) {
      const std::uint64_t percent =
          active.done >= active.total ? 100 : active.done * 100 / active.total;
      out += ' ' + std::to_string(percent) + std::string(progress_texts::kPercent);
    }
  }
  return out;
}

}  // namespace campofix::driver
