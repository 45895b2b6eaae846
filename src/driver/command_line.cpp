/*
 * Runs the one command the options name and turns its outcome into an exit status. The inner
 * dispatcher picks the command; the outer function catches its exceptions and, once it returns,
 * checks that the report really reached the output stream. Text is held in code page 850 and
 * converted to UTF-8 as it is written.
 */
#include "driver/command_line.h"

#include <exception>
#include <string>

#include "driver/check_run.h"
#include "driver/check_texts.h"
#include "driver/options_texts.h"
#include "driver/repair_run.h"
#include "driver/restore_run.h"
#include "platform/console/cp850.h"
#include "platform/program_exit.h"

#ifndef CAMPOFIX_VERSION
#error "CAMPOFIX_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace campofix::driver {
namespace {

void say(std::ostream& stream, std::string_view cp850) {
  stream << platform::cp850_line_to_utf8(cp850) << '\n';
}

// The program's name is joined on before conversion, so `what` has to be code page 850 bytes too.
void complain(std::ostream& err, std::string_view what) {
  say(err, std::string(options_texts::kProgram) + ": " + std::string(what));
}

int run(const Options& options, platform::FileSystem& fs, platform::Clock& clock, std::ostream& out,
        std::ostream& err, const Surroundings& surroundings) {
  switch (options.command) {
    case Command::help:
      // Written without say(), which would add a line end of its own after the text.
      out << platform::cp850_to_utf8(options_texts::kHelp);
      return platform::exit_status::kDone;
    case Command::version:
      say(out, std::string(options_texts::kProgram) + " " + CAMPOFIX_VERSION);
      return platform::exit_status::kDone;
    case Command::check:
      return run_check(fs, clock, options, out, surroundings);
    case Command::repair:
      return run_repair(fs, clock, options, out, err, surroundings);
    case Command::restore:
      return run_restore(fs, clock, options, out, err, surroundings);
    case Command::usage_error:
    case Command::form:
      break;
  }
  // Reached by the two cases that break out of the switch; the error goes first, then the hint
  // about the help.
  complain(err, options.error);
  say(err, options_texts::kTryHelp);
  return platform::exit_status::kUsage;
}

}  // namespace

int run_command(const Options& options, platform::FileSystem& fs, platform::Clock& clock,
                std::ostream& out, std::ostream& err, const Surroundings& surroundings) {
  int status = platform::exit_status::kInternalFailure;
  try {
    status = run(options, fs, clock, out, err, surroundings);
  } catch (const std::exception& failure) {
    complain(err, failure.what());
    return platform::exit_status::kInternalFailure;
  }
  // Buffered text may fail only when flushed, so the flush comes before the test. A stream's
  // failure state persists, so this one test also covers writes that failed earlier inside the
  // command.
  out.flush();
  if (!out) {
    complain(err, check_texts::kOutputFailed);
    // The work was done and its report lost (a full disk, a pipe closed early): an
    // operational failure, as fsck's 8 is, not an internal one.
    const bool alone = status == platform::exit_status::kUsage ||
                       status == platform::exit_status::kInternalFailure;
    // The lost report is added as a bit, keeping what the command itself reported; a usage error
    // or internal failure is returned unchanged.
    return alone ? status : status | platform::exit_status::kCouldNotLook;
  }
  return status;
}

}  // namespace campofix::driver
