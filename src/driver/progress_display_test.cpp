// The line of how far the work has come, as a person watching it sees it change: when it
// shows, what it says, how often it is drawn, and that steps on two threads show together.
#include "driver/progress_display.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/shown_path.h"

namespace campofix::driver {
namespace {

using platform::Step;

// Each drawing and each clearing of the line, in order.
class SeenLine final : public platform::StatusLine {
 public:
  void show(std::string_view cp850) override { seen.emplace_back(cp850); }
  void clear() override { seen.emplace_back("(cleared)"); }
  std::vector<std::string> seen;
};

TEST(ProgressDisplayTest, AWatchedRunShowsTheCompanyAtOnceAndEachStepAFewTimesASecond) {
  platform::VirtualClock clock;
  SeenLine line;
  {
    ProgressDisplay display(clock, line, {});
    display.company("firma1");
    display.begin_table("CLIENTES.DBF");
    const int copy = display.begin_step(Step::copy);
    display.advance(copy, 10, 100);  // too soon after the last drawing
    clock.advance_ms(250);
    display.advance(copy, 45, 100);
    clock.advance_ms(100);
    display.advance(copy, 80, 100);  // too soon again
    clock.advance_ms(200);
    const int rebuild = display.begin_step(Step::rebuild);
    display.advance(rebuild, 0, 0);  // not known yet: no figure
    display.end_step(copy);
    clock.advance_ms(250);
    display.advance(rebuild, 7, 300);
    display.end_table();
    display.hide();  // before a line of the report
    display.hide();
    display.company("firma2");
  }
  const std::string table = shown_in("firma1", "CLIENTES.DBF");  // firma1\CLIENTES.DBF on Windows
  EXPECT_EQ(line.seen,
            (std::vector<std::string>{
                "firma1", table + ": c\xA2pia 45%", table + ": c\xA2pia 80%, reconstru\x87\xC6o",
                table + ": reconstru\x87\xC6o 2%", "(cleared)", "firma2", "(cleared)"}));
}

// The run screen: a table shows only once it has been worked on for a second, and nothing of
// it is left when it is done.
TEST(ProgressDisplayTest, TheRunScreenShowsATableOnlyAfterASecondAndNothingOfItOutlastsIt) {
  platform::VirtualClock clock;
  SeenLine line;
  ProgressDisplay display(clock, line, {1000, 250});
  display.begin_table("RAPIDA.DBF");
  const int quick = display.begin_step(Step::examination);
  clock.advance_ms(900);
  display.advance(quick, 50, 100);
  display.end_step(quick);
  display.end_table();
  EXPECT_TRUE(line.seen.empty());

  display.begin_table("LENTA.DBF");
  const int slow = display.begin_step(Step::rebuild);
  clock.advance_ms(1000);
  display.advance(slow, 100, 200);
  clock.advance_ms(250);
  display.advance(slow, 200, 200);
  display.end_step(slow);
  display.end_table();
  EXPECT_EQ(line.seen,
            (std::vector<std::string>{"LENTA.DBF: reconstru\x87\xC6o 50%",
                                      "LENTA.DBF: reconstru\x87\xC6o 100%", "(cleared)"}));
}

// On a terminal's standard error: the line written over itself, blanks over a longer one
// before it, and blanked away.
TEST(ProgressDisplayTest, OnStandardErrorTheLineIsWrittenOverItself) {
  std::ostringstream err;
  platform::StreamStatusLine line(err, 20);
  line.show("firma1/CLIENTES.DBF: c\xA2pia 45%");  // cut at 20 characters
  line.show("firma2");
  line.clear();
  line.clear();
  EXPECT_EQ(err.str(),
            "\rfirma1/CLIENTES.DBF:"
            "\rfirma2              \rfirma2"
            "\r      \r");
}

// Steps on two threads at once (the backup copies beside the rebuild) each tell their
// figures; only the thread that made the display draws, and what it draws holds both.
TEST(ProgressDisplayThreadsTest, StepsOnTwoThreadsShowTogetherDrawnByTheOwningThreadAlone) {
  platform::VirtualClock clock;
  std::vector<std::thread::id> drawers;
  std::vector<std::string> seen;
  struct Line final : platform::StatusLine {
    std::vector<std::thread::id>& drawers;
    std::vector<std::string>& seen;
    Line(std::vector<std::thread::id>& d, std::vector<std::string>& s) : drawers(d), seen(s) {}
    void show(std::string_view cp850) override {
      drawers.push_back(std::this_thread::get_id());
      seen.emplace_back(cp850);
    }
    void clear() override { drawers.push_back(std::this_thread::get_id()); }
  } line(drawers, seen);
  ProgressDisplay display(clock, line, {});
  display.begin_table("T.DBF");
  std::atomic<bool> copying = false;
  std::atomic<bool> copied = false;
  const int rebuild = display.begin_step(Step::rebuild);  // first, so first on the line
  std::thread beside([&] {
    const int copy = display.begin_step(Step::copy);
    for (std::uint64_t done = 1; done <= 1000; ++done) {
      display.advance(copy, done, 1000);
      clock.advance_ms(1);
      copying = true;
    }
    copied = true;
    while (copied) std::this_thread::yield();  // the step stays under way until told
    display.end_step(copy);
  });
  while (!copying) std::this_thread::yield();
  for (std::uint64_t done = 1; done <= 1000 || !copied; ++done) {
    display.advance(rebuild, std::min<std::uint64_t>(done, 1000), 1000);
    display.waiting();
  }
  clock.advance_ms(250);
  display.waiting();
  copied = false;
  beside.join();
  ASSERT_FALSE(seen.empty());
  for (const std::thread::id drawer : drawers) EXPECT_EQ(drawer, std::this_thread::get_id());
  EXPECT_EQ(seen.back(), "T.DBF: reconstru\x87\xC6o 100%, c\xA2pia 100%");
}

}  // namespace
}  // namespace campofix::driver
