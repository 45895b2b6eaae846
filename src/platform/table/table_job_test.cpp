// A job of the engine (a rebuild) meets a full disk: one alert, then every failure of the
// job is given up without asking again; outside a job each failure asks. A job that holds
// its alerts asks first whether the work it counts on is sound, once.
#include <gtest/gtest.h>

#include "platform/table/table_engine.h"
#include "testing/faulty_file_system.h"
#include "testing/memory_file_system.h"
#include "testing/scripted_errors.h"

namespace campofix::platform {
namespace {

// Appends enough records for many buffers to be written out; the disk is full from the
// first of them.
void fill(TableEngine& engine) {
  for (int i = 0; i < 5000; ++i) {
    engine.append();
    engine.write("P", Value::text(std::string(100, 'p')));
  }
  (void)engine.flush();
}

class TableJobTest : public testing::Test {
 protected:
  TableJobTest() {
    EXPECT_TRUE(engine_.create("T", {{"P", "C", 100, 0}}));
    EXPECT_TRUE(engine_.open("T", false));
    fs_.fail_at(fs_.mutating_calls() + 1, FaultyFileSystem::Repeat::full_disk,
                Status(Errc::no_space, 28));
  }
  MemoryFileSystem memory_;
  FaultyFileSystem fs_{memory_};
  test_support::ScriptedErrors errors_;
  VirtualClock clock_{{2026, 12, 22}};
  TableEngine engine_{fs_, errors_, clock_};
};

TEST_F(TableJobTest, TheFirstFailureGivenUpGivesTheJobUpWithoutFurtherAlerts) {
  {
    TableEngine::Job job(engine_);
    fill(engine_);
    EXPECT_TRUE(job.given_up());
    EXPECT_EQ(job.failure().message(), "Error DBF/1006  Write error: T.dbf");
    EXPECT_EQ(job.failure().os_code, 28);
  }
  EXPECT_EQ(errors_.seen().size(), 1u);
  EXPECT_GT(engine_.given_up(), 1);
  engine_.close_unsaved();
  EXPECT_EQ(errors_.seen().size(), 1u);
  EXPECT_LT(memory_.contents("T.dbf").value().size(), 5000u * 101u);
}

TEST_F(TableJobTest, RetryAsksAgainAndOutsideAJobEveryFailureAsks) {
  {
    TableEngine::Job job(engine_);
    errors_.answer(test_support::ScriptedErrors::Answer::retry);
    fill(engine_);
    EXPECT_EQ(errors_.seen().size(), 2u);  // the Retry, then the Default that ended the job
  }
  engine_.append();
  engine_.write("P", Value::text("after the job"));
  (void)engine_.flush();
  EXPECT_EQ(errors_.seen().size(), 4u);  // the write-out the append needs, and the flush
}

TEST_F(TableJobTest, HeldAlertsWaitForTheWorkBesideAndComeWhenItIsSound) {
  int asked = 0;
  {
    TableEngine::Job job(engine_);
    job.hold_alerts([&] {
      EXPECT_TRUE(errors_.seen().empty());  // asked before the alert, not after
      ++asked;
      return true;
    });
    fill(engine_);
    EXPECT_TRUE(job.given_up());
  }
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(errors_.seen().size(), 1u);
}

TEST_F(TableJobTest, HeldAlertsOfWorkThatWillNotBeUsedAreNeverShown) {
  int asked = 0;
  {
    TableEngine::Job job(engine_);
    job.hold_alerts([&] {
      ++asked;
      return false;
    });
    fill(engine_);
    // A value error, which gives no job up by itself, is not shown either.
    engine_.go_top();
    EXPECT_EQ(engine_.write(1, Value::number(Decimal::parse("1"))), EncodeResult::type_error);
    EXPECT_TRUE(job.given_up());
  }
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(errors_.seen().empty());
  engine_.close_unsaved();
}

}  // namespace
}  // namespace campofix::platform
