// The backup copies of a conversion taken on a thread of their own while the rebuild is made
// on the caller's: the copies use the file system alone (no engine, no alert, no run log),
// and the rebuild reads the table it copies from its own open. Nothing is put in place until
// the copies are known whole: the caller waits for them before the replacement, and the
// rebuild's alerts, and those of the file its divergence rows go to, wait until then
// (TableEngine::Job::hold_alerts, DivergenceSink::hold_alerts), so that what a person or the
// run log sees is what the copies then the rebuild would show.
#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/files/file_system.h"
#include "platform/progress.h"
#include "repair/backup.h"
#include "repair/replacement.h"

namespace campofix::repair {

class BackupBeside {
 public:
  // Starts take_backups(fs, files, progress, threads); `fs` (and `progress`, which may be
  // null) must take calls from several threads at once. While the caller waits for the
  // copies, it tells `progress` it is waiting, a few times a second.
  BackupBeside(platform::FileSystem& fs, const TableFiles& files, platform::Progress* progress,
               int threads);
  ~BackupBeside();  // waits for the copies
  BackupBeside(const BackupBeside&) = delete;
  BackupBeside& operator=(const BackupBeside&) = delete;

  // Waits for the copies; what became of them. A failure the thread could not report as a
  // copy that failed (memory ran out) is thrown here.
  const BackupOutcome& outcome();
  bool whole() { return !outcome().failed; }

 private:
  platform::Progress* progress_;
  BackupOutcome outcome_;
  std::exception_ptr thrown_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace campofix::repair
