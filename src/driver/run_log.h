// The run log "converte.txt": the sink of line output during a run. A line is CR LF and
// then its text, an append the text alone; bytes reach the file as they come, unconverted
// but for control bytes (a name's line feed as "^J"), so every line is in the file before
// the next key wait or table step. Closing appends
// the old end-of-file mark 0x1A and flushes the file to disk.
//
// A failed create, write or flush follows the run files' error policy (run_file_error.h):
// "Create error" or "Write error" on the log's name, with Retry and Default. Retry writes the same
// bytes again where they belong; Default gives the log up for the rest of the run: it keeps what
// was written whole before the failure, is ended with 0x1A if the disk still takes it, and drops
// every later line without another alert. The destructor ends an open log the same quiet way, so a
// ProgramExit unwinding past the owner still leaves a properly ended file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/console/line_output.h"
#include "platform/errors/error_handler.h"
#include "platform/files/file_system.h"

namespace campofix::driver {

// The run log's name, with no directory: it lives in the working directory.
inline constexpr std::string_view kRunLogName = "converte.txt";

class RunLog final : public platform::LogSink {
 public:
  // Creates, or empties, the file at the program path `name` (relative to the working
  // directory). A failure goes to `errors` as "Create error" with Retry and Default;
  // Retry creates again, Default leaves the log closed so that it drops every line. Quit
  // in the handler propagates its ProgramExit.
  RunLog(platform::FileSystem& fs, platform::ErrorHandler& errors, std::string_view name);
  ~RunLog() override;
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  bool is_open() const { return file_ != nullptr; }
  // False once the log lacks a line this run gave it: it could not be made, or a write or its
  // flush to disk was given up.
  bool whole() const { return !given_up_; }
  void new_line() override;
  void append(std::string_view text) override;
  // Appends 0x1A, flushes to disk and releases the file; lines after it are dropped. Once.
  void close();

 private:
  void write(std::string_view bytes);
  // Hands `failure` to the handler; true for Retry. Lines the handler writes meanwhile
  // (those of Quit) are dropped, since this log is what failed.
  bool retry_after(const platform::Status& failure);
  void end_quietly();

  platform::ErrorHandler& errors_;
  std::string name_;
  std::unique_ptr<platform::File> file_;
  std::uint64_t end_ = 0;  // the end of what was written whole
  bool failed_ = false;    // a write failed: bytes past end_ may be a part of one
  bool given_up_ = false;  // Default after a failure: lines are missing from the file
  bool reporting_ = false;
};

}  // namespace campofix::driver
