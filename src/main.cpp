// campofix: the command line read once; with no words the real terminal, clock and disk
// wired into the context, then the program. Without a terminal it says so on stderr, with
// the commands that need none, and ends with status 2 before touching anything, as it does
// when another run holds the working directory. The options need no terminal. This file
// alone picks the host's pair of terminal and disk: the Win32 console and disk on Windows,
// curses and POSIX elsewhere.
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "driver/command_line.h"
#include "driver/driver_texts.h"
#include "driver/header_refusals.h"
#include "driver/main_procedure.h"
#include "driver/options.h"
#include "driver/run_lock.h"
#include "platform/alert/default_error_handler.h"
#include "platform/call_chain.h"
#include "platform/console/console.h"
#include "platform/console/cp850.h"
#include "platform/console/status_line.h"
#include "platform/context.h"
#include "platform/files/host_resources.h"
#ifdef _WIN32
#include "platform/console/windows_console_session.h"
#include "platform/console/windows_stop_signals.h"
#include "platform/console/windows_terminal.h"
#include "platform/files/windows_file_system.h"
#else
#include "platform/console/curses_terminal.h"
#include "platform/console/stop_signals.h"
#include "platform/console/terminal_type.h"
#include "platform/files/posix_file_system.h"
#endif
#include "platform/program_exit.h"
#include "platform/table/table_engine.h"
#include "platform/time/clock.h"

using namespace campofix;

#ifdef _WIN32
using HostTerminal = platform::WindowsTerminal;
using HostFileSystem = platform::WindowsFileSystem;
#else
using HostTerminal = platform::CursesTerminal;
using HostFileSystem = platform::PosixFileSystem;
#endif

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
  // The texts are UTF-8 on the console, the words the wide command line's; a console of
  // the program's own waits for a key after its last line.
  const platform::ConsoleSession session;
  driver::Options options = driver::parse_options(session.argc(), session.argv());
#else
  driver::Options options = driver::parse_options(argc, argv);
#endif
  platform::keep_freed_memory();
  if (options.jobs == 0) options.jobs = driver::default_jobs(platform::usable_cores());
  platform::RealClock clock;
  HostFileSystem fs;
  if (options.command != driver::Command::form) {
    // How far the work has come shows on standard error where someone watches it.
    platform::StreamStatusLine status_line(std::cerr);
    driver::Surroundings surroundings;
    if (platform::standard_error_is_terminal()) surroundings.status_line = &status_line;
    if (options.command != driver::Command::repair && options.command != driver::Command::restore) {
      return driver::run_command(options, fs, clock, std::cout, std::cerr, surroundings);
    }
    const platform::StopSignals stop;
    surroundings.stop_requested = [&stop] { return stop.requested(); };
    surroundings.stop_signal = [&stop] { return stop.signal_number(); };
    return driver::run_command(options, fs, clock, std::cout, std::cerr, surroundings);
  }
  const driver::RunLock run_lock = driver::lock_working_directory(fs);
  if (!run_lock.refusal.empty()) {
    std::cerr << platform::cp850_to_utf8(run_lock.refusal) << '\n';
    return platform::exit_status::kUsage;
  }
  std::string why;
  std::unique_ptr<HostTerminal> terminal = HostTerminal::start(clock, why);
  if (!terminal) {
    std::cerr << why << '\n'
              << platform::cp850_to_utf8(driver::driver_texts::kWithoutTerminal) << '\n';
    return platform::exit_status::kUsage;
  }
  try {
    int status = platform::exit_status::kDone;
    std::string summary;
    std::string refused;
    {
      platform::CallChain chain;
      platform::Console console(*terminal, chain);
      platform::DefaultErrorHandler errors(console, fs);
      platform::TableEngine tables(fs, errors, clock);
      platform::Context context{console, tables, errors, fs, clock, chain, options.jobs};
      driver::DivergenceFile divergences(fs, errors);
      driver::HeaderRefusals refusals;
      try {
        status = driver::MAIN(context, &divergences, &refusals);
      } catch (const platform::ProgramExit& end) {
        status = end.status;
      }
      summary = divergences.summary();
      refused = refusals.summary();
    }
    // The operator learns of the values not kept, and of the tables refused for their header,
    // once the screen is the shell's again.
    terminal.reset();
    if (!summary.empty()) std::cout << summary << '\n';
    if (!refused.empty()) std::cout << refused << '\n';
    return status;
  } catch (const std::exception& failure) {
    terminal.reset();
    std::cerr << platform::cp850_to_utf8(driver::driver_texts::kInternalFailure) << failure.what()
              << '\n';
    return platform::exit_status::kInternalFailure;
  }
}
