/*
 * Drives the start-up form with keys queued in a test terminal, then looks at the run variables,
 * the cursor and the screen. Keys have to be queued before run(), which reads them while the form
 * is active. The cases cover the first painting, the confirmation letter, and when the two company
 * numbers are checked against each other.
 */
#include "driver/run_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/keys.h"
#include "testing/case_names.h"
#include "testing/test_context.h"

namespace campofix::driver {
namespace {

using namespace platform::keys;

class RunFormTest : public testing::Test {
 protected:
  void keys_in(std::initializer_list<int> typed) {
    for (int key : typed) t_.terminal.type(key);
  }
  bool run() { return run_form(t_.ctx, vars_); }

  test_support::TestContext t_;
  RunVars vars_;
};

// The screen as the operator first sees it, built from the layout.
platform::Screen expected_start_screen() {
  // Later texts overwrite earlier ones, so the title replaces part of the top border. The box
  // spans columns 8 to 60, 53 cells: two corners and 51 between them.
  platform::Screen screen(25, 80);
  const auto text = [&screen](int row, int column, std::string_view bytes, std::uint8_t colour) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      screen.put(row, column + static_cast<int>(i), {static_cast<std::uint8_t>(bytes[i]), colour});
    }
  };
  for (int r = 0; r < 25; ++r) text(r, 0, std::string(80, ' '), 0x17);
  text(8, 8, "\xC9" + std::string(51, '\xCD') + "\xBB", 0x17);
  for (int r = 9; r <= 12; ++r) text(r, 8, "\xBA" + std::string(51, ' ') + "\xBA", 0x17);
  text(13, 8, "\xC8" + std::string(51, '\xCD') + "\xBC", 0x17);
  text(8, 10, "Fix de campos duplicados no DBF", 0x17);
  text(10, 10, "Empresa Inicial:", 0x17);
  text(10, 27, "  1", 0x70);
  text(11, 10, "Empresa Final..:", 0x17);
  text(11, 27, "  1", 0x70);
  text(12, 10, "Confirma:", 0x17);
  text(12, 20, "N", 0x70);
  return screen;
}

TEST_F(RunFormTest, StartScreenCellByCell) {
  // Esc is the one key typed, so the form ends with the screen as first painted and the cursor on
  // the first number.
  keys_in({kEsc});
  run();
  const platform::Screen expected = expected_start_screen();
  const platform::Screen& shown = t_.terminal.screen();
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      ASSERT_EQ(shown.at(r, c), expected.at(r, c)) << "row " << r << " column " << c;
    }
  }
  EXPECT_EQ(t_.terminal.cursor().row, 10);
  EXPECT_EQ(t_.terminal.cursor().column, 27);
  EXPECT_EQ(t_.terminal.cursor().shape, 1);
}

TEST_F(RunFormTest, EscAtOnceDoesNotConfirm) {
  keys_in({kEsc});
  EXPECT_FALSE(run());
  EXPECT_EQ(vars_.VCONF, "N");
  // The form leaves no file behind.
  EXPECT_EQ(t_.memory.list(".").value().size(), 0u);
}

TEST_F(RunFormTest, LowerCaseSConfirmsAtOnce) {
  // The two Enters accept both numbers. The picture turns 's' into "S", and the valid letter ends
  // the form without a further Enter.
  keys_in({kEnter, kEnter, 's'});
  EXPECT_TRUE(run());
  EXPECT_EQ(vars_.VCONF, "S");
  EXPECT_EQ(t_.terminal.keys_left(), 0u);
}

TEST_F(RunFormTest, OtherLetterFailsAndEscPutsNBack) {
  keys_in({kEnter, kEnter, 'X', kEsc});
  EXPECT_FALSE(run());
  EXPECT_EQ(vars_.VCONF, "N");
  // The terminal still holds the 'X' painted before Esc was read, while the console's own screen
  // already has the "N" put back.
  EXPECT_EQ(t_.terminal.screen().at(12, 20).byte, 'X');  // as shown when Esc was read
  EXPECT_EQ(t_.terminal.cursor().row, 12);
  EXPECT_EQ(t_.console.screen().at(12, 20).byte, 'N');
}

TEST_F(RunFormTest, ConfirmedRunKeepsTheNumbers) {
  // Three digits fill a number field and move on without Enter, so "003" and "012" are followed
  // directly by the confirmation.
  keys_in({'0', '0', '3', '0', '1', '2', 's'});
  EXPECT_TRUE(run());
  EXPECT_EQ(vars_.VEMPINI, 3);
  EXPECT_EQ(vars_.VEMPFIM, 12);
  EXPECT_EQ(vars_.VDIR1, ".\\");
  EXPECT_EQ(vars_.VDIR, "");
}

class LastBelowFirstTest : public RunFormTest, public testing::WithParamInterface<int> {};

TEST_P(LastBelowFirstTest, CannotLeaveTheLastNumber) {
  // With 5 as the first number, 3 is rejected as the last, and the key under test must not get
  // past it. The digits 007 then land in the same field and are accepted, which would not happen
  // had the key moved the cursor away.
  keys_in({'0', '0', '5', '0', '0', '3', GetParam(), '0', '0', '7', kEsc});
  EXPECT_FALSE(run());
  EXPECT_EQ(vars_.VEMPINI, 5);
  EXPECT_EQ(vars_.VEMPFIM, 7);
  EXPECT_EQ(t_.terminal.cursor().row, 12);  // Esc came in the confirmation
}

INSTANTIATE_TEST_SUITE_P(Keys, LastBelowFirstTest,
                         testing::Values(kEnter, kTab, kUp, kDown, kPgUp, kPgDn, kCtrlW),
                         [](const auto& c) { return test_support::case_name(c.index, c.param); });

TEST_F(RunFormTest, FirstNumberChangedLaterIsNotTestedAgain) {
  // After 9 is accepted as the last number, two steps up lead back to the first, where 20 is
  // typed. PgDn then ends the form with the first number above the last, and unconfirmed.
  keys_in({kEnter, '0', '0', '9', kUp, kUp, '2', '0', kPgDn});
  EXPECT_FALSE(run());
  EXPECT_EQ(vars_.VEMPINI, 20);
  EXPECT_EQ(vars_.VEMPFIM, 9);
  EXPECT_EQ(vars_.VCONF, "N");
}

}  // namespace
}  // namespace campofix::driver
