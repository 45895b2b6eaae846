// The one error policy for the files a run writes beside its tables (the run log,
// divergencias.csv): a failure to make, write, flush or remove one goes to the error
// handler as the "FILE" subsystem's create or write error on the file's name, with Retry
// and Default. Retry repeats the step; Default gives the file up for the rest of the run,
// and the run goes on without it.
#pragma once

#include <string_view>

#include "platform/errors/error_handler.h"
#include "platform/status.h"

namespace campofix::driver {

enum class RunFileStep { create, write };

// Reports `failure` of `step` on the run file `name`; true when the operator chose Retry.
[[nodiscard]] bool retry_run_file(platform::ErrorHandler& errors, RunFileStep step,
                                  std::string_view name, const platform::Status& failure);

}  // namespace campofix::driver
