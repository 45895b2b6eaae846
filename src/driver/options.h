// The command line, parsed once: nothing (the form-driven run), --help, --version,
// --check with an optional company range, --repair with its range and --yes, or --restore
// with its range; or, in place of the range, table files named by path. Any other word is a
// usage error, described by one line for stderr; nothing has been touched when it is reported.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "driver/company_range.h"

namespace campofix::driver {

inline constexpr int kMostJobs = 256;

enum class Command { form, help, version, check, repair, restore, usage_error };

struct Options {
  Command command = Command::form;
  std::optional<int> first;         // --first, a company number; only with --check or --repair
  std::optional<int> last;          // --last, a company number, not below --first
  std::vector<std::string> tables;  // the table files named, as given: in place of the range
  std::vector<std::string> words;   // every word after the program's name, as given
  bool json = false;                // --json: the report as one JSON document; with a command
  bool dry_run = false;  // --dry-run: only with --restore; decides and says, writes nothing
  bool force = false;    // --force: only with --restore; puts back tables changed since
  // --jobs N: how many threads a table's conversion may use; 0 when not given (the cores
  // the process may use, as far as they help). 1 works every step on one thread, in turn.
  int jobs = 0;
  std::string error;  // usage_error: the line naming what is wrong (code page 850)
};

// Words are read left to right; --help or --version ends the reading, so what follows
// them is not looked at (as GNU tools do). Options take their value as the next word or
// after "=". "--" ends the options; a word after it, or a word without a leading "-", names
// a table file with --check, --repair or --restore, and is a stray argument without them.
// A named table does not go with --first or --last. --repair needs both --first and --last
// (or named tables), and --yes: a repair is never one mistyped word away; without them it is
// a usage error. --restore needs both --first and --last, or named tables. --jobs takes a
// whole number from 1 to kMostJobs, with any command or none.
Options parse_options(int argc, const char* const* argv);

// The threads a conversion uses when --jobs is not given: the cores the process may use, but
// no more than help (the backup copies on one, the rebuild's files written on another, its
// records merged on the rest; past four the files' writer is the bottleneck).
inline constexpr int kJobsThatHelp = 4;
int default_jobs(int usable_cores);

}  // namespace campofix::driver
