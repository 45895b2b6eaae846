/*
 * Checks the exact bytes a run log leaves on an in-memory disk, from plain lines to writes that
 * fail half way. Faults are set by the number of the mutating call, or by a wrapper that writes
 * only half of its data, and a scripted handler gives the operator's answers in the order they
 * were queued. Many tests keep the log in an inner block, so that its destructor has ended the
 * file before the bytes are compared.
 */
#include "driver/run_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/program_exit.h"
#include "testing/faulty_file_system.h"
#include "testing/forwarding_file.h"
#include "testing/memory_file_system.h"
#include "testing/scripted_errors.h"

namespace campofix::driver {
namespace {

using Answer = test_support::ScriptedErrors::Answer;

std::string contents(platform::MemoryFileSystem& fs, const std::string& path) {
  auto bytes = fs.contents(path);
  // A file that is not there yields a marker text, so a comparison fails with a readable
  // difference instead of taking the value of a failed result.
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
    // An empty append writes no bytes, so this line is its CR LF alone and the expected text has
    // two CR LF pairs in a row.
    log.append("");
    log.new_line();
    // 0xC6 is neither below 0x20 nor equal to 0x7F, so append passes it on as the one byte it is,
    // without caret notation.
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
  // Read while the log is still open: the text is there already, and the end mark is not, since
  // only closing or destroying the log adds it.
  EXPECT_EQ(contents(fs, "converte.txt"), "\r\nFirma 1");
}

TEST(RunLogTest, ClosesOnceAndDropsLinesAfterwards) {
  platform::MemoryFileSystem fs;
  test_support::ScriptedErrors errors;
  RunLog log(fs, errors, kRunLogName);
  log.close();
  log.new_line();
  log.append("late");
  // The first close released the file, so this one returns at once, as the destructor does later;
  // the file keeps a single mark.
  log.close();
  EXPECT_FALSE(log.is_open());
  EXPECT_EQ(contents(fs, "converte.txt"), "\x1A");
}

TEST(RunLogTest, EmptiesTheLogOfAnEarlierRun) {
  platform::MemoryFileSystem fs;
  // The old content is longer than what the new log writes, so any of it that creation left in
  // place would show up after the mark.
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
    // The unwinding destroys the log before the catch block runs, and its destructor writes the
    // mark without asking the handler.
    throw platform::ProgramExit{1};
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.status, 1);
  }
  EXPECT_EQ(contents(fs, "converte.txt"), "\r\nError DBF/1020\x1A");
}

TEST(RunLogTest, ACreateErrorOffersRetryAndDefaultOnTheLogsName) {
  platform::MemoryFileSystem memory;
  platform::FaultyFileSystem fs(memory);
  // Creating the log is the first mutating call. The fault strikes once, so the constructor's
  // second attempt, made after Retry, succeeds.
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
  // The 13 given to the injected status arrives unchanged in the alert, so the operator is shown
  // the cause the disk reported.
  EXPECT_EQ(error.os_code, 13);
  EXPECT_TRUE(error.can_retry);
  EXPECT_TRUE(error.can_default);
  EXPECT_EQ(contents(memory, "converte.txt"), "\r\nafter a retry\x1A");
}

TEST(RunLogTest, DefaultAfterACreateErrorGoesOnWithoutALog) {
  platform::MemoryFileSystem memory;
  memory.add_file("converte.txt", "older log");
  // Read-only lasts, unlike a fault that strikes once: the attempt after Retry fails too and uses
  // up the second answer, Default.
  ASSERT_TRUE(memory.set_read_only("converte.txt"));
  test_support::ScriptedErrors errors;
  errors.answer(Answer::retry);
  errors.answer(Answer::use_default);
  {
    RunLog log(memory, errors, kRunLogName);
    EXPECT_FALSE(log.is_open());
    log.new_line();
    log.append("dropped");
    EXPECT_FALSE(log.whole());
  }
  // One alert for each failed creation and none for the dropped line, since write returns early
  // when there is no file.
  EXPECT_EQ(errors.seen().size(), 2u);
  EXPECT_EQ(contents(memory, "converte.txt"), "older log");
}

TEST(RunLogTest, QuitAfterACreateErrorEndsTheProgram) {
  platform::MemoryFileSystem memory;
  memory.add_directory("converte.txt");
  test_support::ScriptedErrors errors;
  errors.answer(Answer::quit);
  // The exception leaves the constructor, so no RunLog exists and its destructor does not run. The
  // directory that stood in the way must still be there.
  EXPECT_THROW(RunLog(memory, errors, kRunLogName), platform::ProgramExit);
  EXPECT_EQ(memory.kind("converte.txt"), platform::FileKind::directory);
}

}  // namespace
}  // namespace campofix::driver

namespace campofix::driver {
namespace {

// Lines written one by one; the first mutating call is the log's creation, then each line
// is two writes (its CR LF, then its text).
void write_lines(RunLog& log, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    log.new_line();
    log.append(line);
  }
}

struct WriteFailureCase {
  const char* what;
  // Counts from 1: creation is 1, "um" takes 2 and 3, "dois" 4 and 5, "tres" 6 and 7, "quatro" 8
  // and 9, the end mark is 10 and the flush 11. A retry is a call of its own and moves the later
  // ones up by one.
  std::uint64_t failing_call;
  platform::FaultyFileSystem::Repeat repeat;
  // Used in order, one for each alert, so a case needs as many answers as it has alerts.
  std::vector<Answer> answers;
  std::size_t alerts;
  const char* in_file;
  bool whole;  // every line is in the file
};

class RunLogWriteFailureTest : public ::testing::TestWithParam<WriteFailureCase> {};

TEST_P(RunLogWriteFailureTest, GoesToTheHandlerOnceAndNeverDropsOrMergesALineSilently) {
  const WriteFailureCase& c = GetParam();
  platform::MemoryFileSystem memory;
  platform::FaultyFileSystem fs(memory);
  fs.fail_at(c.failing_call, c.repeat, platform::Status(platform::Errc::no_space, 28));
  test_support::ScriptedErrors errors;
  for (Answer answer : c.answers) errors.answer(answer);
  {
    RunLog log(fs, errors, kRunLogName);
    write_lines(log, {"um", "dois", "tres", "quatro"});
    // Closed by hand because the mark and the flush can fail as well, and whole() is final only
    // after both. The destructor then finds no file and does nothing.
    log.close();
    EXPECT_EQ(log.whole(), c.whole);
  }
  // An ASSERT, since the next line takes the first alert and must not run on an empty list.
  ASSERT_EQ(errors.seen().size(), c.alerts);
  const platform::EngineError& error = errors.seen()[0];
  EXPECT_EQ(error.message(), "Error FILE/1006  Write error: converte.txt");
  EXPECT_EQ(error.os_code, 28);
  EXPECT_TRUE(error.can_retry);
  EXPECT_TRUE(error.can_default);
  EXPECT_EQ(contents(memory, "converte.txt"), c.in_file);
}

using Repeat = platform::FaultyFileSystem::Repeat;

// Call 5 is the text of "dois", whose CR LF is already written, so Default leaves "\r\num\r\n" and
// the mark. Call 4 is that CR LF itself; when the disk fails from there on, the mark cannot be
// written either and the file stops at "\r\num". A failed flush leaves all the bytes in place, yet
// giving it up still makes whole() false.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunLogWriteFailureTest,
    ::testing::Values(WriteFailureCase{"RetryWritesTheLineWhereItBelongs",
                                       5,
                                       Repeat::once,
                                       {Answer::retry},
                                       1,
                                       "\r\num\r\ndois\r\ntres\r\nquatro\x1A",
                                       true},
                      WriteFailureCase{"DefaultKeepsTheLinesBeforeAndDropsTheRest",
                                       5,
                                       Repeat::once,
                                       {Answer::use_default},
                                       1,
                                       "\r\num\r\n\x1A",
                                       false},
                      WriteFailureCase{"AFullDiskIsOneAlert",
                                       4,
                                       Repeat::from_then_on,
                                       {Answer::use_default},
                                       1,
                                       "\r\num",
                                       false},
                      WriteFailureCase{"EveryRetryThatFailsAgainIsAsked",
                                       4,
                                       Repeat::from_then_on,
                                       {Answer::retry, Answer::retry, Answer::use_default},
                                       3,
                                       "\r\num",
                                       false},
                      WriteFailureCase{"TheEndMark",
                                       10,
                                       Repeat::once,
                                       {Answer::retry},
                                       1,
                                       "\r\num\r\ndois\r\ntres\r\nquatro\x1A",
                                       true},
                      WriteFailureCase{"AFlushToDiskGivenUp",
                                       11,
                                       Repeat::once,
                                       {Answer::use_default},
                                       1,
                                       "\r\num\r\ndois\r\ntres\r\nquatro\x1A",
                                       false},
                      WriteFailureCase{"TheFlushToDiskAtTheEnd",
                                       11,
                                       Repeat::once,
                                       {Answer::retry},
                                       1,
                                       "\r\num\r\ndois\r\ntres\r\nquatro\x1A",
                                       true}),
    [](const auto& c) { return std::string(c.param.what); });

TEST(RunLogTest, QuitOnAWriteErrorEndsTheProgramWithTheLinesWrittenSoFar) {
  platform::MemoryFileSystem memory;
  platform::FaultyFileSystem fs(memory);
  // Call 4 is the CR LF of "dois". Quit throws out of the write, and the destructor puts the mark
  // at offset 4, right after "\r\num"; the fault strikes once, so the disk takes it.
  fs.fail_at(4, Repeat::once);
  test_support::ScriptedErrors errors;
  errors.answer(Answer::quit);
  try {
    RunLog log(fs, errors, kRunLogName);
    write_lines(log, {"um", "dois"});
    ADD_FAILURE() << "no ProgramExit";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.status, 1);
  }
  EXPECT_EQ(errors.seen().size(), 1u);
  EXPECT_EQ(contents(memory, "converte.txt"), "\r\num\x1A");
}

// Lines the handler writes while it handles a failure of the log (those of Quit) cannot be
// reported through it again.
class WritingErrors final : public platform::ErrorHandler {
 public:
  // Keeps a reference to the caller's pointer, because the log needs its handler at construction
  // and the handler can learn of the log only afterwards.
  explicit WritingErrors(RunLog*& log) : log_(log) {}
  platform::Choice handle(const platform::EngineError&) override {
    ++seen;
    // Arrives while the log is reporting, so write drops it. Otherwise it would fail on the same
    // disk and call this handler again, without end.
    log_->new_line();
    log_->append("Called from MAIN");
    return platform::Choice::use_default;
  }
  int seen = 0;

 private:
  RunLog*& log_;
};

TEST(RunLogTest, LinesTheHandlerWritesWhileTheLogFailsAreNotReportedAgain) {
  platform::MemoryFileSystem memory;
  platform::FaultyFileSystem fs(memory);
  // Creation, call 1, has to succeed: the handler follows the pointer, which is still null until
  // the log has been constructed.
  fs.fail_at(2, Repeat::from_then_on);
  RunLog* current = nullptr;
  WritingErrors errors(current);
  RunLog log(fs, errors, kRunLogName);
  current = &log;
  write_lines(log, {"um", "dois"});
  EXPECT_EQ(errors.seen, 1);
}

// Writes half of what it is given, then fails, once: what a disk that fills up during a
// write does. Everything else goes through to the disk it wraps.
class HalfWriteFileSystem final : public platform::FaultyFileSystem {
 public:
  explicit HalfWriteFileSystem(platform::MemoryFileSystem& inner) : FaultyFileSystem(inner) {}
  // How many of the coming writes are to be cut in half; at 0 the files behave as the wrapped ones
  // do.
  int half_writes_left = 0;

  platform::Result<std::unique_ptr<platform::File>> open(const std::string& path,
                                                         platform::OpenMode mode) override {
    auto file = FaultyFileSystem::open(path, mode);
    if (!file) return file.status();
    // Each opened file keeps a reference to this file system for the shared counter, so the file
    // system must outlive the files.
    return std::unique_ptr<platform::File>(std::make_unique<Half>(std::move(*file), *this));
  }

 private:
  class Half final : public test_support::ForwardingFile {
   public:
    Half(std::unique_ptr<platform::File> inner, HalfWriteFileSystem& owner)
        : ForwardingFile(std::move(inner)), owner_(owner) {}
    platform::Status write_at(std::uint64_t at, const void* data, std::size_t n) override {
      // A single byte cannot be halved, so it goes through whole and leaves the counter alone; the
      // end mark is such a write.
      if (owner_.half_writes_left == 0 || n < 2) return inner().write_at(at, data, n);
      --owner_.half_writes_left;
      (void)inner().write_at(at, data, n / 2);
      return platform::Status(platform::Errc::no_space, 28);
    }

   private:
    HalfWriteFileSystem& owner_;
  };
};

TEST(RunLogTest, AHalfWrittenLineIsNeitherMergedWithTheNextNorLeftBehind) {
  for (const Answer answer : {Answer::retry, Answer::use_default}) {
    platform::MemoryFileSystem memory;
    HalfWriteFileSystem fs(memory);
    test_support::ScriptedErrors errors;
    errors.answer(answer);
    {
      RunLog log(fs, errors, kRunLogName);
      write_lines(log, {"um"});
      // Set only after "um" is complete at offset 4. The next write is the CR LF of the following
      // line, so the disk takes a lone CR at offset 4 and reports a failure.
      fs.half_writes_left = 1;
      write_lines(log, {"Arquivo convertido", "x"});
      log.close();
    }
    EXPECT_EQ(errors.seen().size(), 1u);
    // Retry writes both bytes of the CR LF at offset 4 again, over the lone CR, and the text
    // follows. Default ends the log there, with the mark at offset 4 and neither later line.
    EXPECT_EQ(contents(memory, "converte.txt"),
              answer == Answer::retry ? "\r\num\r\nArquivo convertido\r\nx\x1A" : "\r\num\x1A");
  }
}

}  // namespace
}  // namespace campofix::driver
