#include "repair/backup_beside.h"

#include <utility>

namespace campofix::repair {

BackupBeside::BackupBeside(platform::FileSystem& fs, const TableFiles& files, int threads)
    : thread_([this, &fs, files, threads] {
        try {
          outcome_ = take_backups(fs, files, threads);
        } catch (...) {
          thrown_ = std::current_exception();
        }
      }) {}

BackupBeside::~BackupBeside() {
  if (thread_.joinable()) thread_.join();
}

const BackupOutcome& BackupBeside::outcome() {
  if (thread_.joinable()) thread_.join();
  if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
  return outcome_;
}

}  // namespace campofix::repair
