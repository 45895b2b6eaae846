#include "driver/run_log.h"

#include <algorithm>
#include <string>
#include <utility>

#include "driver/run_file_error.h"
#include "platform/files/file_tools.h"
#include "platform/files/program_path.h"

namespace campofix::driver {
namespace {

constexpr std::string_view kLineStart = "\r\n";
constexpr std::string_view kEndMark = "\x1A";

platform::Result<std::unique_ptr<platform::File>> create(platform::FileSystem& fs,
                                                         std::string_view name) {
  // Resolved anew on each try; a path that does not resolve reaches the handler the same way as a
  // failed creation.
  auto host = platform::resolve_path(fs, platform::ProgramPath::parse(name));
  if (!host) return host.status();
  return platform::create_log_file(fs, host.value(), platform::LogAccess::host_default);
}

// Clears a flag on every way out of the handler, its ProgramExit included.
class Raised {
 public:
  explicit Raised(bool& flag) : flag_(flag) { flag_ = true; }
  ~Raised() { flag_ = false; }
  Raised(const Raised&) = delete;
  Raised& operator=(const Raised&) = delete;

 private:
  bool& flag_;
};

}  // namespace

RunLog::RunLog(platform::FileSystem& fs, platform::ErrorHandler& errors, std::string_view name)
    : errors_(errors), name_(name) {
  for (;;) {
    auto file = create(fs, name);
    if (file) {
      file_ = std::move(file.value());
      return;
    }
    if (!retry_run_file(errors, RunFileStep::create, name, file.status())) {
      given_up_ = true;
      return;
    }
  }
}

RunLog::~RunLog() { end_quietly(); }

void RunLog::new_line() { write(kLineStart); }

// A control byte in a text (a name holding a line feed, an escape) goes in as caret
// notation, as cat -v shows it: 0x0A as "^J", 0x7F as "^?". No name can end a line early,
// forge another, or send a terminal that shows the log a control sequence.
void RunLog::append(std::string_view text) {
  const auto control = [](unsigned char c) { return c < 0x20 || c == 0x7F; };
  if (std::none_of(text.begin(), text.end(), control)) {
    write(text);
    return;
  }
  std::string shown;
  for (const char c : text) {
    if (control(static_cast<unsigned char>(c))) {
      shown += '^';
      shown += static_cast<char>(c ^ 0x40);
    } else {
      shown += c;
    }
  }
  write(shown);
}

void RunLog::close() {
  // A close from inside the handler is ignored, since write still needs file_ for a retry.
  if (!file_ || reporting_) return;
  write(kEndMark);
  if (!file_) return;  // given up, and ended as far as the disk allowed
  platform::Status synced = file_->sync();
  while (!synced && retry_after(synced)) synced = file_->sync();
  given_up_ = given_up_ || !synced;
  file_.reset();
}

void RunLog::write(std::string_view bytes) {
  if (!file_ || reporting_ || bytes.empty()) return;
  for (;;) {
    // end_ moves only after success, so a retry overwrites a partial write at the same offset.
    const platform::Status written = file_->write_at(end_, bytes.data(), bytes.size());
    if (written) {
      end_ += bytes.size();
      return;
    }
    // Set before asking, because a ProgramExit from the handler skips the rest and the destructor
    // must still cut the file back to end_.
    failed_ = true;
    if (!retry_after(written)) {
      given_up_ = true;
      end_quietly();
      return;
    }
  }
}

bool RunLog::retry_after(const platform::Status& failure) {
  Raised reporting(reporting_);
  return retry_run_file(errors_, RunFileStep::write, name_, failure);
}

// Nothing here may reach the handler: it runs after Default and while a ProgramExit unwinds.
void RunLog::end_quietly() {
  if (!file_) return;
  // Cut first: the one-byte mark would not cover a longer partial write.
  if (failed_) (void)file_->truncate(end_);
  if (file_->write_at(end_, kEndMark.data(), kEndMark.size())) (void)file_->sync();
  file_.reset();
}

}  // namespace campofix::driver
