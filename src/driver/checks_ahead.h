// The companies of a --check looked at on worker threads ahead of its report: each worker
// with a platform of its own (its own table engine, its own noted alerts) on the one
// read-only disk, the report taking their findings one by one in company order, so that
// what it says is what a check of one company after another says. A worker keeps at most a
// few companies ahead of the report, and none starts once the run is stopped. The companies
// must be apart: no directory of one held while another is looked at may change what the
// other's paths reach (the disk's holds are the process's, file_system.h), nor share its lock;
// the firma<N> of a range are, a directory named by path need not be ("firma2/../firma5").
#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "driver/unattended_run.h"
#include "platform/files/file_system.h"
#include "platform/time/clock.h"
#include "repair/check_scan.h"

namespace campofix::driver {

// A check of one company on `headless`, the one the report's run and the workers make.
repair::CompanyFinding check_target(platform::FileSystem& disk, HeadlessPlatform& headless,
                                    const CompanyTarget& company);

class ChecksAhead {
 public:
  // `disk` and `clock` must take calls from several threads at once; `targets` must outlive
  // this.
  ChecksAhead(platform::FileSystem& disk, platform::Clock& clock,
              const std::vector<CompanyTarget>& targets, int threads);
  ~ChecksAhead();  // no company is started any more; waits for those in work
  ChecksAhead(const ChecksAhead&) = delete;
  ChecksAhead& operator=(const ChecksAhead&) = delete;

  // The finding of the next company of `targets`, once looked at. A failure a worker met
  // (memory ran out) is thrown here.
  repair::CompanyFinding next();

 private:
  void work(platform::FileSystem& disk, platform::Clock& clock);
  void stop();

  const std::vector<CompanyTarget>& targets_;
  std::size_t ahead_;  // the companies started beyond the one the report waits for, at most
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::optional<repair::CompanyFinding>> found_;
  std::exception_ptr thrown_;
  std::size_t thrown_at_ = 0;  // the company whose look threw it
  std::size_t started_ = 0;
  std::size_t taken_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace campofix::driver
