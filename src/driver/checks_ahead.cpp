/*
 * Hands out company indexes to worker threads in order and returns their findings in that order,
 * whichever ends first. One mutex guards the result slots, both counters and the stop and failure
 * state, while the checks themselves run outside it. One condition variable wakes the reader when
 * a slot fills and the workers when the reader moves on.
 */
#include "driver/checks_ahead.h"

#include <utility>

#include "driver/company_loop.h"
#include "driver/run_vars.h"

namespace campofix::driver {

repair::CompanyFinding check_target(platform::FileSystem& disk, HeadlessPlatform& headless,
                                    const CompanyTarget& company) {
  platform::TableEngine& tables = headless.context().tables;
  std::string VDIR;
  if (company.named != nullptr) {
    enter_named_directory(tables, *company.named);
    VDIR = company.named->VDIR;
  } else {
    VDIR = enter_company(tables, RunVars{}.VDIR1, company.number).VDIR;
  }
  return repair::check_company(disk, tables, headless.alerts(), VDIR,
                               company.named != nullptr ? &company.named->choice : nullptr);
}

ChecksAhead::ChecksAhead(platform::FileSystem& disk, platform::Clock& clock,
                         const std::vector<CompanyTarget>& targets, int threads)
    : targets_(targets), ahead_(static_cast<std::size_t>(threads) * 2), found_(targets.size()) {
  // A constructor that throws gets no destructor call, and destroying a joinable std::thread
  // terminates the process, so the threads already begun are joined here.
  try {
    for (int n = 0; n < threads; ++n) {
      threads_.emplace_back([this, &disk, &clock] { work(disk, clock); });
    }
  } catch (...) {
    stop();  // a thread the system would not start: the others end before it is thrown
    throw;
  }
}

void ChecksAhead::stop() {
  {
    const std::lock_guard held(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

ChecksAhead::~ChecksAhead() { stop(); }

repair::CompanyFinding ChecksAhead::next() {
  std::unique_lock held(mutex_);
  // Call at most once per target, since taken_ indexes found_ directly. A throw leaves taken_ in
  // place.
  const std::size_t index = taken_;
  // A failure is thrown where the companies before it have been said, as in one thread.
  changed_.wait(held,
                [&] { return found_[index].has_value() || (thrown_ && thrown_at_ == index); });
  if (!found_[index]) std::rethrow_exception(thrown_);
  repair::CompanyFinding finding = std::move(*found_[index]);
  found_[index].reset();
  ++taken_;
  held.unlock();
  changed_.notify_all();
  return finding;
}

void ChecksAhead::work(platform::FileSystem& disk, platform::Clock& clock) {
  std::optional<HeadlessPlatform> headless;
  for (;;) {
    std::size_t index = 0;
    {
      std::unique_lock held(mutex_);
      changed_.wait(held, [&] {
        // With 2 threads ahead_ is 4: while taken_ is 0, indexes 0 to 4 may start, and 5 waits
        // until the first finding is taken.
        return stopping_ || thrown_ || started_ >= targets_.size() || started_ <= taken_ + ahead_;
      });
      if (stopping_ || thrown_ || started_ >= targets_.size()) return;
      index = started_++;
    }
    try {
      if (!headless) headless.emplace(disk, clock, platform::TableAccess::read_only);
      repair::CompanyFinding finding = check_target(disk, *headless, targets_[index]);
      const std::lock_guard held(mutex_);
      found_[index] = std::move(finding);
    } catch (...) {
      const std::lock_guard held(mutex_);
      // The lowest failing index wins. Indexes go out in order, so those before it are already
      // started and still leave a finding or a lower failure for the reader.
      if (!thrown_ || index < thrown_at_) {
        thrown_ = std::current_exception();
        thrown_at_ = index;
      }
    }
    changed_.notify_all();
  }
}

}  // namespace campofix::driver
