#include "driver/run_log.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files/faulty_file_system.h"
#include "platform/files/memory_file_system.h"
#include "platform/program_exit.h"
#include "testing/scripted_errors.h"

namespace campofix::driver {
namespace {

using Answer = test_support::ScriptedErrors::Answer;

std::string contents(platform::MemoryFileSystem& fs, const std::string& path) {
  auto bytes = fs.contents(path);
  return bytes ? bytes.value() : "<missing>";
}

TEST(RunLogTest, StartsEachLineWithCrLfAppendsAloneAndEndsWithTheMark) {
  platform::MemoryFileSystem fs;
  test_support::ScriptedErrors errors;
  {
    RunLog log(fs, errors, kRunLogName);
    log.new_line();
    log.append("Existem");
    log.append("     0");
    log.new_line();
    log.append("");
    log.new_line();
    log.append("\xC6");
  }
  EXPECT_EQ(contents(fs, "converte.txt"), "\r\nExistem     0\r\n\r\n\xC6\x1A");
  EXPECT_TRUE(errors.seen().empty());
}

TEST(RunLogTest, EachLineIsInTheFileBeforeTheNextOneStarts) {
  platform::MemoryFileSystem fs;
  test_support::ScriptedErrors errors;
  RunLog log(fs, errors, kRunLogName);
  log.new_line();
  log.append("Firma 1");
  EXPECT_EQ(contents(fs, "converte.txt"), "\r\nFirma 1");
}

TEST(RunLogTest, ClosesOnceAndDropsLinesAfterwards) {
  platform::MemoryFileSystem fs;
  test_support::ScriptedErrors errors;
  RunLog log(fs, errors, kRunLogName);
  log.close();
  log.new_line();
  log.append("late");
  log.close();
  EXPECT_FALSE(log.is_open());
  EXPECT_EQ(contents(fs, "converte.txt"), "\x1A");
}

TEST(RunLogTest, EmptiesTheLogOfAnEarlierRun) {
  platform::MemoryFileSystem fs;
  fs.add_file("converte.txt", "\r\nthe whole log of an earlier, longer run\x1A");
  test_support::ScriptedErrors errors;
  { RunLog log(fs, errors, kRunLogName); }
  EXPECT_EQ(contents(fs, "converte.txt"), "\x1A");
}

TEST(RunLogTest, AProgramExitUnwindingPastItStillEndsTheFile) {
  platform::MemoryFileSystem fs;
  test_support::ScriptedErrors errors;
  try {
    RunLog log(fs, errors, kRunLogName);
    log.new_line();
    log.append("Error DBF/1020");
    throw platform::ProgramExit{1};
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.status, 1);
  }
  EXPECT_EQ(contents(fs, "converte.txt"), "\r\nError DBF/1020\x1A");
}

TEST(RunLogTest, ACreateErrorOffersRetryAndDefaultOnTheLogsName) {
  platform::MemoryFileSystem memory;
  platform::FaultyFileSystem fs(memory);
  fs.fail_at(1, platform::FaultyFileSystem::Repeat::once,
             platform::Status(platform::Errc::access, 13));
  test_support::ScriptedErrors errors;
  errors.answer(Answer::retry);
  {
    RunLog log(fs, errors, kRunLogName);
    EXPECT_TRUE(log.is_open());
    log.new_line();
    log.append("after a retry");
  }
  ASSERT_EQ(errors.seen().size(), 1u);
  const platform::EngineError& error = errors.seen()[0];
  EXPECT_EQ(error.message(), "Error FILE/1004  Create error: converte.txt");
  EXPECT_EQ(error.os_code, 13);
  EXPECT_TRUE(error.can_retry);
  EXPECT_TRUE(error.can_default);
  EXPECT_EQ(contents(memory, "converte.txt"), "\r\nafter a retry\x1A");
}

TEST(RunLogTest, DefaultAfterACreateErrorGoesOnWithoutALog) {
  platform::MemoryFileSystem memory;
  memory.add_file("converte.txt", "older log");
  ASSERT_TRUE(memory.set_read_only("converte.txt"));
  test_support::ScriptedErrors errors;
  errors.answer(Answer::retry);
  errors.answer(Answer::use_default);
  {
    RunLog log(memory, errors, kRunLogName);
    EXPECT_FALSE(log.is_open());
    log.new_line();
    log.append("dropped");
  }
  EXPECT_EQ(errors.seen().size(), 2u);
  EXPECT_EQ(contents(memory, "converte.txt"), "older log");
}

TEST(RunLogTest, QuitAfterACreateErrorEndsTheProgram) {
  platform::MemoryFileSystem memory;
  memory.add_directory("converte.txt");
  test_support::ScriptedErrors errors;
  errors.answer(Answer::quit);
  EXPECT_THROW(RunLog(memory, errors, kRunLogName), platform::ProgramExit);
  EXPECT_EQ(memory.kind("converte.txt"), platform::FileKind::directory);
}

}  // namespace
}  // namespace campofix::driver
