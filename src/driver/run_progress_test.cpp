// How far the work on a long table has come, where a person meets it: on the run screen of
// the form's run, in a place of its own and only while a table takes more than a second,
// gone before the next screen; and on standard error for --repair, --check and --restore.
// Time passes as the disk is written (each kibibyte takes a millisecond of the virtual clock),
// or as the clock is read, with one thread and with the backup copies beside the rebuild.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/main_procedure.h"
#include "driver/screen_status_line.h"
#include "driver/shown_path.h"
#include "platform/console/keys.h"
#include "platform/console/status_line.h"
#include "platform/program_exit.h"
#include "testing/dbf_builder.h"
#include "testing/file_tree.h"
#include "testing/test_context.h"
#include "testing/worked_example.h"

namespace campofix::driver {
namespace {

namespace keys = platform::keys;

// A table with repeated names of 20000 records (3.5 MB): its copy is written in several
// pieces and its rebuild in many.
std::string long_table() {
  test_support::DbfBuilder table = test_support::worked_example_fields();
  for (int i = 0; i < 20000; ++i) {
    table.record({std::to_string(i), "ANA", "", "SILVA", "1.00", "CAMPINAS", ""});
  }
  return table.build().dbf;
}

// The screens a person saw, each once in a row.
std::vector<std::string> seen(const std::vector<std::string>& screens) {
  std::vector<std::string> out;
  for (const std::string& screen : screens) {
    if (out.empty() || out.back() != screen) out.push_back(screen);
  }
  return out;
}

// The form's run over firma1, each kibibyte written taking `ms_per_kib` of the clock; the
// screens presented and the files left.
struct FormRun {
  std::vector<std::string> screens;
  std::map<std::string, std::string> files;
};
FormRun form_run(int jobs, std::int64_t ms_per_kib) {
  test_support::TestContext t;
  t.ctx.jobs = jobs;
  t.memory.add_file("firma1/LONGA.DBF", long_table());
  t.memory.add_file("firma1/CURTA.DBF",
                    test_support::worked_example_fields().record({"1"}).build().dbf);
  t.memory.set_after_write([&](std::size_t bytes) {
    t.clock.advance_ms(static_cast<std::int64_t>(bytes / 1024) * ms_per_kib);
  });
  for (const char key : std::string("1\r1\rS")) t.terminal.type(key);
  t.terminal.type(keys::kEsc, 101);
  t.terminal.keep_screens();
  EXPECT_EQ(MAIN(t.ctx), platform::exit_status::kDone);
  t.memory.set_after_write({});
  return {seen(t.terminal.screens()), test_support::file_tree(t.memory)};
}

// What the run screen's status line shows ("" on any other screen, or when it shows nothing).
std::string status_row(const std::string& screen) {
  const std::size_t row = platform::Console::kLayoutColumns + 1;  // and its line end
  if (screen.find("Firma:") == std::string::npos) return {};
  const std::string status = screen.substr(ScreenStatusLine::kRow * row + ScreenStatusLine::kColumn,
                                           ScreenStatusLine::kWidth);
  return status.find_first_not_of(' ') == std::string::npos ? std::string() : status;
}

// A clock on which time passes as it is read: each look at it takes `step_ms`.
class PassingClock final : public platform::Clock {
 public:
  explicit PassingClock(std::int64_t step_ms) : step_ms_(step_ms) {}
  std::int64_t now_ms() override { return now_ += step_ms_; }
  platform::CalendarDate today() override { return {2000, 1, 1}; }

 private:
  const std::int64_t step_ms_;
  std::atomic<std::int64_t> now_ = 0;
};

class FormProgressJobsTest : public ::testing::TestWithParam<int> {};

// The run of a table that takes long shows its steps two rows below "Firma:", and the
// screens a person sees are otherwise those of the run of a quick table, one for one; so are
// the files it leaves.
TEST_P(FormProgressJobsTest, ALongTableShowsItsStepsOnTheRunScreenAndLeavesTheScreensAsTheyWere) {
  const FormRun quick = form_run(GetParam(), 0);
  const FormRun slow = form_run(GetParam(), 1);
  std::vector<std::string> without_status;
  std::vector<std::string> statuses;
  for (const std::string& screen : slow.screens) {
    const std::string status = status_row(screen);
    if (status.empty()) {
      if (without_status.empty() || without_status.back() != screen) {
        without_status.push_back(screen);
      }
    } else {
      statuses.push_back(status);
    }
  }
  EXPECT_EQ(without_status, quick.screens);
  EXPECT_EQ(slow.files, quick.files);
  ASSERT_FALSE(statuses.empty());
  for (const std::string& status : statuses) {
    EXPECT_EQ(status.rfind("LONGA.DBF", 0), 0u) << status;  // never the quick table
  }
  const auto shows = [&](std::string_view step) {
    return std::any_of(statuses.begin(), statuses.end(), [&](const std::string& status) {
      return status.find(step) != std::string::npos && status.find('%') != std::string::npos;
    });
  };
  EXPECT_TRUE(shows("reconstru\x87\xC6o")) << statuses.front();
  // The copies beside the rebuild show only when the rebuild's thread draws while they run,
  // which the threads' pace decides; on one thread they show as surely as the rebuild.
  if (GetParam() == 1) {
    EXPECT_TRUE(shows("c\xA2pia")) << statuses.front();
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, FormProgressJobsTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& c) {
                           return c.param == 1 ? "OneThread" : "CopiesBeside";
                         });

// The commands without a terminal on a watched standard error: the company and its table's
// steps as they go, and a report on stdout that is the one of a run nobody watches.
TEST(CommandProgressJobsTest, EachCommandShowsItsStepsOnStandardErrorWhereSomeoneWatches) {
  const std::string table = shown_in("firma1", "LONGA.DBF");  // firma1\LONGA.DBF on Windows
  struct {
    std::vector<const char*> words;
    std::vector<std::string> steps;
  } const cases[] = {
      {{"--check"}, {table + ": totais"}},
      {{"--repair", "--first", "1", "--last", "1", "--yes"},
       {table + ": ", "reconstru\xC3\xA7\xC3\xA3o", "c\xC3\xB3pia"}},
      {{"--restore", "--first", "1", "--last", "1"},
       {table + ": ", "reconstru\xC3\xA7\xC3\xA3o", "compara\xC3\xA7\xC3\xA3o"}},
  };
  platform::MemoryFileSystem watched_disk;
  platform::MemoryFileSystem plain_disk;
  for (platform::MemoryFileSystem* disk : {&watched_disk, &plain_disk}) {
    disk->add_file("firma1/LONGA.DBF", long_table());
  }
  for (const auto& c : cases) {
    std::vector<const char*> words = c.words;
    words.insert(words.begin(), "campofix");
    const Options options = parse_options(static_cast<int>(words.size()), words.data());
    std::ostringstream plain_out, plain_err;
    platform::VirtualClock plain_clock;
    const int plain = run_command(options, plain_disk, plain_clock, plain_out, plain_err);

    PassingClock clock(250);
    std::ostringstream out, err, watching;
    platform::StreamStatusLine line(watching);
    Surroundings surroundings;
    surroundings.status_line = &line;
    EXPECT_EQ(run_command(options, watched_disk, clock, out, err, surroundings), plain) << words[1];
    EXPECT_EQ(out.str(), plain_out.str()) << words[1];
    for (const std::string& step : c.steps) {
      EXPECT_NE(watching.str().find(step), std::string::npos) << words[1] << ": " << watching.str();
    }
    // Taken away at the end: nothing of it is left on the terminal.
    const std::string& shown = watching.str();
    EXPECT_EQ(shown.back(), '\r') << words[1];
  }
}

}  // namespace
}  // namespace campofix::driver
