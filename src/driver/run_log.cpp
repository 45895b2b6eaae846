#include "driver/run_log.h"

#include <string>
#include <utility>

#include "platform/errors/engine_error.h"
#include "platform/files/file_tools.h"
#include "platform/files/program_path.h"

namespace campofix::driver {
namespace {

constexpr std::string_view kLineStart = "\r\n";
constexpr std::string_view kEndMark = "\x1A";

platform::Result<std::unique_ptr<platform::File>> create(platform::FileSystem& fs,
                                                         std::string_view name) {
  auto host = platform::resolve_path(fs, platform::ProgramPath::parse(name));
  if (!host) return host.status();
  return platform::create_log_file(fs, host.value());
}

platform::EngineError create_error(std::string_view name, const platform::Status& status) {
  platform::EngineError error;
  error.subsystem = "FILE";
  error.sub_code = platform::kCreateError;
  error.description = platform::kCreateErrorText;
  error.target = std::string(name);
  error.os_code = status.os_error();
  error.can_retry = true;
  error.can_default = true;
  return error;
}

}  // namespace

RunLog::RunLog(platform::FileSystem& fs, platform::ErrorHandler& errors, std::string_view name) {
  for (;;) {
    auto file = create(fs, name);
    if (file) {
      file_ = std::move(file.value());
      return;
    }
    if (errors.handle(create_error(name, file.status())) == platform::Choice::use_default) return;
  }
}

RunLog::~RunLog() { close(); }

void RunLog::new_line() { write(kLineStart); }

void RunLog::append(std::string_view text) { write(text); }

void RunLog::close() {
  if (!file_) return;
  write(kEndMark);
  file_.reset();
}

// A failed write is not retried: the run's tables matter more than its report, and the
// next line is written where this one should have gone.
void RunLog::write(std::string_view bytes) {
  if (!file_ || bytes.empty()) return;
  if (file_->write_at(end_, bytes.data(), bytes.size())) end_ += bytes.size();
}

}  // namespace campofix::driver
