/*
 * Runs take_backups on a worker thread and hands over its result in outcome(), which joins that
 * thread before reading outcome_ or thrown_, so the mutex has only done_ to guard.
 */
#include "repair/backup_beside.h"

#include <chrono>
#include <utility>

namespace campofix::repair {
namespace {

// How often a wait for the copies says so: a display drawn a few times a second.
constexpr std::chrono::milliseconds kWaitingTold{100};

}  // namespace

// thread_ is declared last, so the members the worker uses exist before it starts.
BackupBeside::BackupBeside(platform::FileSystem& fs, const TableFiles& files,
                           platform::Progress* progress, int threads)
    : progress_(progress), thread_([this, &fs, files, threads] {
        try {
          outcome_ = take_backups(fs, files, progress_, threads);
        } catch (...) {
          // An exception leaving the thread's function would end the process.
          thrown_ = std::current_exception();
        }
        const std::lock_guard lock(mutex_);
        done_ = true;
        changed_.notify_all();
      }) {}

BackupBeside::~BackupBeside() {
  if (thread_.joinable()) thread_.join();
}

const BackupOutcome& BackupBeside::outcome() {
  if (thread_.joinable()) {
    std::unique_lock lock(mutex_);
    while (!changed_.wait_for(lock, kWaitingTold, [this] { return done_; })) {
      // Unlocked, so that the worker can set done_ during the call.
      lock.unlock();
      if (progress_ != nullptr) progress_->waiting();
      lock.lock();
    }
    lock.unlock();
    thread_.join();
  }
  if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
  return outcome_;
}

}  // namespace campofix::repair
