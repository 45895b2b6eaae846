/*
 * Feeds raw byte sequences to a KeyDecoder and compares the key codes that come out. The table
 * cases go through decode_all, which first takes what can be decided at once and then lets the gap
 * pass to settle the rest. The gap tests drive the decoder step by step, since they depend on what
 * it answers before and after kEscGapMs. No real time passes: the quiet time is just the number
 * given to next.
 */
#include "platform/console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/keys.h"

namespace campofix::platform {
namespace {

// Decodes what one key press sends, with the line going quiet after it.
std::vector<int> decode_all(std::string_view bytes, unsigned char erase = 0x7F) {
  KeyDecoder decoder(erase);
  decoder.feed(bytes);
  std::vector<int> keys;
  // A 0 ends this loop when the bytes are used up or when the rest is still incomplete; the second
  // loop then decides that rest.
  for (int key = decoder.next(0); key != 0; key = decoder.next(0)) keys.push_back(key);
  for (int key = decoder.next(KeyDecoder::kEscGapMs); key != 0;
       key = decoder.next(KeyDecoder::kEscGapMs)) {
    keys.push_back(key);
  }
  return keys;
}

// The bytes are a std::string because one case is a single zero byte, which a plain literal would
// turn into an empty string. An empty list of keys means the bytes must be dropped without giving
// a key.
struct SequenceCase {
  const char* name;
  std::string bytes;
  std::vector<int> keys;
};

class KeyDecoderTest : public testing::TestWithParam<SequenceCase> {};

TEST_P(KeyDecoderTest, GivesTheKeyCodes) {
  EXPECT_EQ(decode_all(GetParam().bytes), GetParam().keys);
}

using namespace keys;
// Some literals are split after "\x1b" because a hex escape takes in all hex digits that follow,
// so a, c, C or 1 would become part of it. Cases with several keys also check how much is
// consumed: in EscEsc the first ESC is decided by the second, which itself waits for the gap, and
// in BrokenCsiThenKey the cut-off start is dropped while the Down behind it survives.
const SequenceCase kSequences[] = {
    {"Up", "\x1b[A", {kUp}},
    {"Down", "\x1b[B", {kDown}},
    {"Right", "\x1b[C", {kRight}},
    {"Left", "\x1b[D", {kLeft}},
    {"UpApp", "\x1bOA", {kUp}},
    {"LeftApp", "\x1bOD", {kLeft}},
    {"HomeXterm", "\x1b[H", {kHome}},
    {"EndXterm", "\x1b[F", {kEnd}},
    {"HomeApp", "\x1bOH", {kHome}},
    {"EndApp", "\x1bOF", {kEnd}},
    {"HomeTilde", "\x1b[1~", {kHome}},
    {"EndTilde", "\x1b[4~", {kEnd}},
    {"HomeRxvt", "\x1b[7~", {kHome}},
    {"EndRxvt", "\x1b[8~", {kEnd}},
    {"Ins", "\x1b[2~", {kIns}},
    {"Del", "\x1b[3~", {kDel}},
    {"PgUp", "\x1b[5~", {kPgUp}},
    {"PgDn", "\x1b[6~", {kPgDn}},
    {"Backspace", "\x7f", {kBackspace}},
    {"CtrlBackspace", "\x08", {kCtrlBackspace}},
    {"AltBackspace", "\x1b\x7f", {kCtrlBackspace}},
    {"Tab", "\t", {kTab}},
    {"ShiftTab", "\x1b[Z", {kShiftTab}},
    {"EnterCR", "\r", {kEnter}},
    {"EnterLF", "\n", {kEnter}},
    {"EnterKeypad", "\x1bOM", {kEnter}},
    {"Esc", "\x1b", {kEsc}},
    {"EscEsc", "\x1b\x1b", {kEsc, kEsc}},
    {"F1", "\x1bOP", {kF1}},
    {"F2", "\x1bOQ", {kF2}},
    {"F3", "\x1bOR", {kF3}},
    {"F4", "\x1bOS", {kF4}},
    {"F1Rxvt", "\x1b[11~", {kF1}},
    {"F4Rxvt", "\x1b[14~", {kF4}},
    {"F1Linux", "\x1b[[A", {kF1}},
    {"F5Linux", "\x1b[[E", {kF5}},
    {"F5", "\x1b[15~", {kF5}},
    {"F6", "\x1b[17~", {kF6}},
    {"F7", "\x1b[18~", {kF7}},
    {"F8", "\x1b[19~", {kF8}},
    {"F9", "\x1b[20~", {kF9}},
    {"F10", "\x1b[21~", {kF10}},
    {"F11", "\x1b[23~", {kF11}},
    {"F12", "\x1b[24~", {kF12}},
    {"CtrlLeft", "\x1b[1;5D", {kCtrlLeft}},
    {"CtrlRight", "\x1b[1;5C", {kCtrlRight}},
    {"CtrlHome", "\x1b[1;5H", {kCtrlHome}},
    {"CtrlEnd", "\x1b[1;5F", {kCtrlEnd}},
    {"CtrlPgUp", "\x1b[5;5~", {kCtrlPgUp}},
    {"CtrlPgDn", "\x1b[6;5~", {kCtrlPgDn}},
    {"CtrlShiftLeft", "\x1b[1;6D", {kCtrlLeft}},
    {"ShiftLeft", "\x1b[1;2D", {kLeft}},
    {"CtrlLeftRxvt", "\x1bOd", {kCtrlLeft}},
    {"CtrlRightRxvt", "\x1bOc", {kCtrlRight}},
    {"CtrlHomeRxvt", "\x1b[7^", {kCtrlHome}},
    {"CtrlLeftScreen", "\x1bO5D", {kCtrlLeft}},
    {"CtrlA", "\x01", {ctrl('A')}},
    {"CtrlT", "\x14", {kCtrlT}},
    {"CtrlU", "\x15", {kCtrlU}},
    {"CtrlW", "\x17", {kCtrlW}},
    {"CtrlY", "\x19", {kCtrlY}},
    {"CtrlZ", "\x1a", {ctrl('Z')}},
    {"CtrlC", "\x03", {kCtrlBreak}},
    {"AltA",
     "\x1b"
     "a",
     {kAltA}},
    {"AltC",
     "\x1b"
     "c",
     {kAltC}},
    {"AltShiftC",
     "\x1b"
     "C",
     {kAltC}},
    {"AltO", "\x1bO", {alt('O')}},
    {"Printable", "aZ ~", {'a', 'Z', ' ', '~'}},
    {"Utf8Cedilla", "\xc3\xa7", {0x87}},
    {"Utf8ATilde", "\xc3\xa3", {0xC6}},
    {"Utf8Euro", "\xe2\x82\xac", {}},
    {"StrayContinuation",
     "\x80"
     "a",
     {'a'}},
    {"MouseReport", "\x1b[<0;3;4M", {}},
    {"FocusIn", "\x1b[I", {}},
    {"UnknownTilde", "\x1b[99~", {}},
    {"CtrlSpace", std::string(1, '\0'), {}},
    {"EscThenDigit",
     "\x1b"
     "1",
     {kEsc, '1'}},
    {"TwoKeysInOneRead", "\x1b[Ax", {kUp, 'x'}},
    {"BrokenCsiThenKey", "\x1b[1\x1b[B", {kDown}},
};

// The case names become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoderTest, testing::ValuesIn(kSequences),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(KeyDecoderGapTest, LoneEscWaitsForTheGap) {
  KeyDecoder decoder;
  decoder.feed("\x1b");
  EXPECT_EQ(decoder.next(0), 0);
  EXPECT_TRUE(decoder.waiting());
  // One millisecond short of the gap still leaves the ESC undecided, and asking does not use it
  // up.
  EXPECT_EQ(decoder.next(KeyDecoder::kEscGapMs - 1), 0);
  EXPECT_EQ(decoder.next(KeyDecoder::kEscGapMs), kEsc);
  EXPECT_FALSE(decoder.waiting());
}

TEST(KeyDecoderGapTest, ASequenceSplitAcrossReadsIsJoined) {
  KeyDecoder decoder;
  decoder.feed("\x1b[1;");
  // 5 ms is below the gap, so the bytes stay held. The decoder keeps no parsing state between
  // calls: it reads the joined bytes from the start again.
  EXPECT_EQ(decoder.next(5), 0);
  decoder.feed("5D");
  EXPECT_EQ(decoder.next(0), kCtrlLeft);
}

TEST(KeyDecoderGapTest, AnUnfinishedSequenceIsDroppedAfterTheGap) {
  KeyDecoder decoder;
  decoder.feed("\x1b[1;5");
  EXPECT_EQ(decoder.next(KeyDecoder::kEscGapMs), 0);
  EXPECT_FALSE(decoder.waiting());
  // Were the old bytes still held, x would be taken as the final byte of that sequence and vanish
  // with it.
  decoder.feed("x");
  EXPECT_EQ(decoder.next(0), 'x');
}

// With 0x08 as the erase byte it is no longer Ctrl+Backspace, while 0x7F stays Backspace under
// either setting.
TEST(KeyDecoderEraseTest, BackspaceByteFollowsTheTerminalSetting) {
  EXPECT_EQ(decode_all("\x08", 0x08), std::vector<int>{kBackspace});
  EXPECT_EQ(decode_all("\x7f", 0x08), std::vector<int>{kBackspace});
}

}  // namespace
}  // namespace campofix::platform
