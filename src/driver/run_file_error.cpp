/*
 * Describes a failed step on a run file as an EngineError, lets the error handler choose, and
 * returns true for Retry alone; repeating the step or giving up the file is left to the caller.
 */
#include "driver/run_file_error.h"

#include <string>

#include "platform/errors/engine_error.h"

namespace campofix::driver {
namespace {

constexpr std::string_view kFileSubsystem = "FILE";

}  // namespace

bool retry_run_file(platform::ErrorHandler& errors, RunFileStep step, std::string_view name,
                    const platform::Status& failure) {
  const bool create = step == RunFileStep::create;
  // The step decides code and text together, so the two cannot disagree.
  platform::EngineError error;
  error.subsystem = std::string(kFileSubsystem);
  error.sub_code = create ? platform::kCreateError : platform::kWriteError;
  error.description = create ? platform::kCreateErrorText : platform::kWriteErrorText;
  error.target = std::string(name);
  error.os_code = failure.os_error();
  error.can_retry = true;
  error.can_default = true;
  return errors.handle(error) == platform::Choice::retry;
}

}  // namespace campofix::driver
