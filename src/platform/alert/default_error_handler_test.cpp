/*
 * Runs handle() against a terminal whose keys are queued beforehand, since handle() keeps reading
 * until a key picks a choice. The tests then check the returned Choice, the rows the terminal was
 * shown, the cells and cursor given back, or the ProgramExit and error.log that Quit leaves.
 * open_error() builds the error whose two flags decide which choices appear, and one test checks
 * that error's own texts without an alert.
 */
#include "platform/alert/default_error_handler.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console/keys.h"
#include "platform/program_exit.h"
#include "testing/alert_context.h"
#include "testing/case_names.h"
#include "testing/faulty_file_system.h"

namespace campofix::platform {
namespace {

using namespace keys;

EngineError open_error(bool retry, bool use_default) {
  EngineError error;
  error.subsystem = "DBF";
  error.sub_code = kOpenError;
  error.description = "Open error";
  error.target = "CLIENTES.DBF";
  error.os_code = 13;
  error.can_retry = retry;
  error.can_default = use_default;
  return error;
}

class AlertTest : public testing::Test {
 protected:
  // The rows of the alert as shown when the first key was read.
  std::string shown_rows() {
    // Still readable after handle() has ended: giving the cells back changes the console's Screen
    // only, so the terminal keeps what the last key read presented. With a single key typed that
    // is the first read as well.
    std::string all;
    for (int r = 0; r < 25; ++r) all += t_.terminal.text_row(r) + "\n";
    return all;
  }
  test_support::AlertContext t_;
};

TEST(EngineErrorTest, MessageAndOperatingSystemLine) {
  const EngineError error = open_error(true, true);
  EXPECT_EQ(error.message(), "Error DBF/1001  Open error: CLIENTES.DBF");
  EXPECT_EQ(error.os_line(), "(DOS Error 13)");
  EngineError quiet = error;
  quiet.os_code = 0;
  EXPECT_EQ(quiet.os_line(), "");
}

struct ChoicesCase {
  bool retry;
  bool use_default;
  // Each label carries a blank on both sides and two more part the labels, which makes the four
  // blanks between Quit and Retry.
  const char* shown;
};

class AlertChoicesTest : public AlertTest, public testing::WithParamInterface<ChoicesCase> {};

TEST_P(AlertChoicesTest, ShowsTheMessageAndTheAllowedChoices) {
  t_.terminal.type('q');
  EXPECT_THROW(t_.default_errors.handle(open_error(GetParam().retry, GetParam().use_default)),
               ProgramExit);
  const std::string rows = shown_rows();
  EXPECT_NE(rows.find("Error DBF/1001  Open error: CLIENTES.DBF"), std::string::npos);
  EXPECT_NE(rows.find("(DOS Error 13)"), std::string::npos);
  EXPECT_NE(rows.find(GetParam().shown), std::string::npos) << rows;
}

INSTANTIATE_TEST_SUITE_P(Cases, AlertChoicesTest,
                         testing::Values(ChoicesCase{true, true, " Quit    Retry    Default "},
                                         ChoicesCase{false, true, " Quit    Default "},
                                         ChoicesCase{true, false, " Quit    Retry  "},
                                         ChoicesCase{false, false, " Quit  "}),
                         [](const auto& c) {
                           return test_support::case_name(c.index, c.param.shown);
                         });

struct PickCase {
  std::vector<int> typed;
  Choice expected;
};

class AlertPickTest : public AlertTest, public testing::WithParamInterface<PickCase> {};

TEST_P(AlertPickTest, ChoosesByLetterOrArrowsAndEnter) {
  for (int key : GetParam().typed) t_.terminal.type(key);
  EXPECT_EQ(t_.default_errors.handle(open_error(true, true)), GetParam().expected);
  // handle() returns at the first key that picks, so no key left means that the pick fell on the
  // last one typed and the earlier ones picked nothing.
  EXPECT_EQ(t_.terminal.keys_left(), 0u);
}

// Right stops at the last choice: three of them go 0, 1, 2, 2, and Enter takes Default. Right,
// Right, Left goes 0, 1, 2, 1, which is Retry.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlertPickTest,
    testing::Values(PickCase{{'r'}, Choice::retry}, PickCase{{'R'}, Choice::retry},
                    PickCase{{'d'}, Choice::use_default},
                    PickCase{{kEsc, 'x', kEnd, 'D'}, Choice::use_default},
                    PickCase{{kRight, kEnter}, Choice::retry},
                    PickCase{{kRight, kRight, kRight, kEnter}, Choice::use_default},
                    PickCase{{kRight, kRight, kLeft, kEnter}, Choice::retry}),
    [](const auto& c) { return test_support::case_name(c.index, c.param.typed); });

TEST_F(AlertTest, ALetterNotOfferedIsIgnored) {
  // Without can_default no label starts with D, so the key picks nothing and the alert reads on;
  // had it counted, the result would be use_default.
  t_.terminal.type('d');
  t_.terminal.type('r');
  EXPECT_EQ(t_.default_errors.handle(open_error(true, false)), Choice::retry);
}

TEST_F(AlertTest, GivesBackTheScreenAndCursor) {
  t_.console.set_colour("GR/RB");
  // A letter of its own for each row, A to Y, shows up a row put back in the wrong place. The
  // colour is 0x56, unlike the alert's 0x4F and 0x70.
  for (int r = 0; r < 25; ++r)
    t_.console.write_at(r, 0, std::string(80, static_cast<char>('A' + r)));
  // Set after the rows are written, because write_at() moves the cursor too.
  t_.console.set_cursor(3, 7);
  // A copy, since the alert draws over the console's own Screen.
  const Screen before = t_.console.screen();
  t_.terminal.type('d');
  t_.default_errors.handle(open_error(true, true));
  for (int r = 0; r < 25; ++r) {
    EXPECT_EQ(t_.console.screen().text_row(r), before.text_row(r));
    EXPECT_EQ(t_.console.screen().colour_row(r), before.colour_row(r));
  }
  EXPECT_EQ(t_.console.cursor().row, 3);
  EXPECT_EQ(t_.console.cursor().column, 7);
  EXPECT_EQ(t_.console.cursor_shape(), 1);
  EXPECT_EQ(t_.terminal.cursor().shape, 0);  // hidden while the alert was up
}

TEST_F(AlertTest, QuitWritesTheLinesAndErrorLogThenEnds) {
  t_.put_file("error.log", "an older log, longer than the new one ...............................");
  t_.log_lines_only();
  // MAIN is pushed first and CHECASTRU last; quit_lines() walks the chain backwards, so the
  // expected lines name CHECASTRU first.
  CallFrame main_frame(t_.chain, "MAIN");
  CallFrame scan_frame(t_.chain, "CHECASTRU");
  t_.terminal.type(kRight);
  t_.terminal.type('Q');
  // Stays -1 if handle() returns instead of throwing, and then the check of the status fails.
  int status = -1;
  try {
    t_.default_errors.handle(open_error(true, true));
  } catch (const ProgramExit& end) {
    status = end.status;
  }
  EXPECT_EQ(status, 1);
  const std::vector<std::string> lines{"Error DBF/1001  Open error: CLIENTES.DBF", "(DOS Error 13)",
                                       "", "Called from CHECASTRU", "Called from MAIN"};
  EXPECT_EQ(t_.log.bytes(), test_support::as_log_bytes(lines));
  EXPECT_EQ(t_.file("error.log"),
            "Error DBF/1001  Open error: CLIENTES.DBF\r\n(DOS Error 13)\r\n\r\n"
            "Called from CHECASTRU\r\nCalled from MAIN\r\n");
}

TEST_F(AlertTest, QuitByEnterOnTheFirstChoice) {
  t_.terminal.type(kEnter);
  EXPECT_THROW(t_.default_errors.handle(open_error(false, false)), ProgramExit);
  EXPECT_NE(t_.file("error.log").find("Open error"), std::string::npos);
}

// On a full disk the error log cannot hold the lines of Quit: an empty or cut error.log,
// or the one of an earlier Quit, would tell another story than the run's.
TEST(QuitErrorLogTest, AnErrorLogThatCannotBeWrittenWholeIsNotLeftBehind) {
  for (const std::uint64_t failing_call : {1u, 2u, 3u}) {  // create, write, flush to disk
    MemoryFileSystem memory;
    memory.add_file("error.log", "the error log of an earlier Quit");
    FaultyFileSystem faulty(memory);
    // Only the one call fails, so the remove() with which quit() clears away the log can still go
    // through.
    faulty.fail_at(failing_call, FaultyFileSystem::Repeat::once, Status(Errc::no_space, 28));
    test_support::AlertContext t({.fs = &faulty});
    t.terminal.type('Q');
    EXPECT_THROW(t.default_errors.handle(open_error(true, true)), ProgramExit);
    EXPECT_EQ(memory.kind("error.log"), FileKind::none) << "failing call " << failing_call;
  }
}

}  // namespace
}  // namespace campofix::platform
