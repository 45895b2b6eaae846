/*
 * Runs whole forms against a scripted terminal: the keys are queued first, then the form runs, and
 * the variables, the returned FormEnd and the screen are checked. Each run_form call builds a new
 * form over the same variables and console, so values and screen contents carry over between runs
 * while insert mode starts off again. A script must hold enough keys to end the form, because
 * reading past its end throws.
 */
#include "platform/console/field_form.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/console/keys.h"
#include "testing/scripted_terminal.h"

namespace campofix::platform {
namespace {

using namespace keys;

// One number field "999" at (2,10) and one text field "@!" of width 5 at (3,10).
class FieldFormTest : public testing::Test {
 protected:
  void keys_in(std::initializer_list<int> typed) {
    for (int key : typed) terminal_.type(key);
  }
  FormEnd run_form(bool with_text = true) {
    FieldForm form(console_);
    // 13 is the one refused value, which the validation tests reach by typing 0, 1, 3.
    form.add_number(2, 10, "999", number_, [this] { return number_ != 13; });
    if (with_text) form.add_text(3, 10, "@!", text_);
    return form.run();
  }
  std::string shown(int row, int width) {
    return console_.screen().text_row(row).substr(10, width);
  }

  // The order of these members matters: the terminal is built with the clock, and the console with
  // the terminal and the chain.
  VirtualClock clock_;
  ScriptedTerminal terminal_{25, 80, clock_};
  CallChain chain_;
  Console console_{terminal_, chain_};
  int number_ = 7;
  std::string text_ = "abc  ";
};

struct NumberCase {
  const char* name;
  std::vector<int> typed;  // then PgDn
  int expected;
};

class NumberEditTest : public FieldFormTest, public testing::WithParamInterface<NumberCase> {};

TEST_P(NumberEditTest, StoresTheEditedNumber) {
  for (int key : GetParam().typed) terminal_.type(key);
  terminal_.type(kPgDn);
  run_form(false);
  EXPECT_EQ(number_, GetParam().expected);
}

// Each case starts from "  7". In AfterAMoveDigitsOverwrite, End puts the cursor on the 7, so the
// 9 replaces it, fills the last position and ends the form before PgDn is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberEditTest,
    testing::Values(NumberCase{"FirstDigitClearsTheField", {'4'}, 4},
                    NumberCase{"MinusAndPointRefused", {'-', '.', '5', '.', '2'}, 52},
                    NumberCase{"LettersRefused", {'x', '8'}, 8},
                    NumberCase{"AfterAMoveDigitsOverwrite", {kEnd, '9'}, 9},
                    NumberCase{"BackspaceDeletesLeft", {'1', '2', kBackspace}, 1},
                    NumberCase{"DelDeletesAtTheCursor", {'1', '2', kHome, kDel}, 2},
                    NumberCase{"CtrlYDeletesToTheEnd", {'1', '2', kHome, kRight, kCtrlY}, 1},
                    NumberCase{"CtrlUGivesTheEntryValueBack", {'1', '2', kCtrlU}, 7},
                    NumberCase{"InsertShiftsRight", {'1', '2', kHome, kIns, '5'}, 512}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(FieldFormTest, ThreeDigitsFromTheFirstPositionGiveTheNumberAndLeave) {
  keys_in({'0', '4', '2', kEsc});
  EXPECT_EQ(run_form(), FormEnd::escape);
  EXPECT_EQ(number_, 42);
  // The field is drawn again from the stored number, so the typed leading zero is gone.
  EXPECT_EQ(shown(2, 3), " 42");
  EXPECT_EQ(text_, "abc  ");  // Esc came in the text field
}

TEST_F(FieldFormTest, FieldsShowTheirValuesInPairFiveWhenPlaced) {
  FieldForm form(console_);
  form.add_number(2, 10, "999", number_);
  form.add_text(3, 10, "@!", text_);
  EXPECT_EQ(shown(2, 3), "  7");
  EXPECT_EQ(shown(3, 5), "abc  ");
  EXPECT_EQ(console_.screen().at(2, 10).colour, 0x70);
  // Column 14 is the last of the five text positions, so the padding carries the field's colour
  // too.
  EXPECT_EQ(console_.screen().at(3, 14).colour, 0x70);
}

TEST_F(FieldFormTest, TextIsUpperCasedAndAnyCharacterAccepted) {
  // The first Enter passes the number field. Byte 0x87 is stored as it is, since upper-casing
  // touches only a to z.
  keys_in({kEnter, 'x', '-', 0x87, kEnter});
  EXPECT_EQ(run_form(), FormEnd::last_field);
  EXPECT_EQ(text_, "X-\x87  ");
}

TEST_F(FieldFormTest, WordKeys) {
  // "@!" has no template, so the field is now 8 wide and the shortened results are padded to 8.
  text_ = "ab cd ef";
  keys_in({kEnter, kCtrlRight, kCtrlT, kEnter});
  run_form();
  EXPECT_EQ(text_, "ab ef   ");
  // End puts the cursor at 5, behind "ab ef", and Ctrl+Backspace deletes back to 3.
  keys_in({kEnter, kEnd, kCtrlBackspace, kEnter});
  run_form();
  EXPECT_EQ(text_, "ab      ");
  keys_in({kEnter, kEnd, kCtrlLeft, 'Z', kEnter});
  run_form();
  EXPECT_EQ(text_, "Zb      ");
}

TEST_F(FieldFormTest, InsShowsItsStateAtRowZeroColumnSixty) {
  keys_in({kIns, kPgDn});
  run_form();
  EXPECT_EQ(console_.screen().text_row(0).substr(60, 3), "Ins");
  // The new form starts in overwrite mode, so the first Ins turns inserting on and the second
  // turns it off and blanks the mark.
  keys_in({kIns, kIns, kPgDn});
  run_form();
  EXPECT_EQ(console_.screen().text_row(0).substr(60, 3), "   ");
}

TEST_F(FieldFormTest, AFailedValidationKeepsTheCursorInTheField) {
  // The 3 fills the field and is refused, then so are Tab, Down, PgDn and Ctrl+W, as 13 is stored
  // again each time. The next 0 clears the field because a refusal makes it untouched again.
  keys_in({'0', '1', '3', kTab, kDown, kPgDn, kCtrlW, '0', '1', '4'});
  keys_in({kEsc});
  EXPECT_EQ(run_form(), FormEnd::escape);
  EXPECT_EQ(number_, 14);
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

TEST_F(FieldFormTest, EscGivesBackTheValueOnEntryEvenAfterAFailedLeave) {
  keys_in({'0', '1', '3', kEsc});
  EXPECT_EQ(run_form(), FormEnd::escape);
  EXPECT_EQ(number_, 7);
  EXPECT_EQ(shown(2, 3), "  7");
}

TEST_F(FieldFormTest, UpInTheFirstFieldAndDownInTheLastStay) {
  // The first Up and the later Down and Tab enter the same field again with the cursor at 0, which
  // is why q replaces the a.
  keys_in({kUp, '0', '0', '5', kDown, kTab, 'q', kCtrlHome, '0', '0', '6', kShiftTab, kPgUp});
  EXPECT_EQ(run_form(), FormEnd::page_key);
  EXPECT_EQ(number_, 6);
  EXPECT_EQ(text_, "Qbc  ");
}

TEST_F(FieldFormTest, TheEditedFieldIsInPairTwo) {
  console_.set_colour("W/B,R/G,N/N,N/N,B/W");
  keys_in({'1'});
  FieldForm form(console_);
  form.add_number(2, 10, "999", number_);
  // The background is in the high four bits: B/W gives 0x71 and R/G gives 0x24.
  EXPECT_EQ(console_.screen().at(2, 10).colour, 0x71);
  EXPECT_THROW(form.run(), std::runtime_error);  // the script runs out while editing
  EXPECT_EQ(terminal_.screen().at(2, 10).colour, 0x24);
}

}  // namespace
}  // namespace campofix::platform
