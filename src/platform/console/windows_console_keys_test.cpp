/*
 * Feeds hand-built key events to key_from_event and compares the results with the key codes. A
 * table row gives the virtual key, the character and the modifier flags, and down turns it into a
 * key-down record. The last check turns the first row into a key-up event, which must give no key.
 */
#include "platform/console/windows_console_keys.h"

#include <gtest/gtest.h>

#include "platform/console/keys.h"

namespace campofix::platform {
namespace {

// The virtual key and the character are separate because the conversion picks between them:
// movement, function and editing keys are decided by the virtual key, typed text by the character.
struct KeyEventCase {
  const char* what;
  WORD virtual_key;
  wchar_t character;
  DWORD modifiers;
  int expected;
};

// Fields left at zero, such as the scan code, are not read by key_from_event.
KEY_EVENT_RECORD down(const KeyEventCase& c) {
  KEY_EVENT_RECORD event{};
  event.bKeyDown = TRUE;
  event.wRepeatCount = 1;
  event.wVirtualKeyCode = c.virtual_key;
  event.uChar.UnicodeChar = c.character;
  event.dwControlKeyState = c.modifiers;
  return event;
}

// Every key the Linux program reads from a terminal, as a Windows console delivers it.
TEST(WindowsConsoleKeysTest, GivesTheKeyCodesOfTheTerminal) {
  // Some rows pin a choice between virtual key and character. Ctrl+W arrives as character 0x17,
  // which is 23, and gives 513 + 22 = 535. Alt+C is taken from the virtual key, so its lower-case
  // character does not matter. AltGr arrives as Ctrl plus Alt and must still type its character.
  const KeyEventCase cases[] = {
      {"up", VK_UP, 0, 0, keys::kUp},
      {"down", VK_DOWN, 0, 0, keys::kDown},
      {"left", VK_LEFT, 0, 0, keys::kLeft},
      {"right", VK_RIGHT, 0, 0, keys::kRight},
      {"home", VK_HOME, 0, 0, keys::kHome},
      {"end", VK_END, 0, 0, keys::kEnd},
      {"page up", VK_PRIOR, 0, 0, keys::kPgUp},
      {"page down", VK_NEXT, 0, 0, keys::kPgDn},
      {"insert", VK_INSERT, 0, 0, keys::kIns},
      {"delete", VK_DELETE, 0, 0, keys::kDel},
      {"backspace", VK_BACK, 8, 0, keys::kBackspace},
      {"ctrl+backspace", VK_BACK, 0x7F, LEFT_CTRL_PRESSED, keys::kCtrlBackspace},
      {"tab", VK_TAB, 9, 0, keys::kTab},
      {"shift+tab", VK_TAB, 9, SHIFT_PRESSED, keys::kShiftTab},
      {"enter", VK_RETURN, 13, 0, keys::kEnter},
      {"esc", VK_ESCAPE, 27, 0, keys::kEsc},
      {"ctrl+left", VK_LEFT, 0, LEFT_CTRL_PRESSED, keys::kCtrlLeft},
      {"ctrl+right", VK_RIGHT, 0, RIGHT_CTRL_PRESSED, keys::kCtrlRight},
      {"ctrl+home", VK_HOME, 0, LEFT_CTRL_PRESSED, keys::kCtrlHome},
      {"ctrl+end", VK_END, 0, LEFT_CTRL_PRESSED, keys::kCtrlEnd},
      {"ctrl+page up", VK_PRIOR, 0, LEFT_CTRL_PRESSED, keys::kCtrlPgUp},
      {"ctrl+page down", VK_NEXT, 0, LEFT_CTRL_PRESSED, keys::kCtrlPgDn},
      {"ctrl+w", 'W', 0x17, LEFT_CTRL_PRESSED, keys::kCtrlW},
      {"alt+c", 'C', 'c', LEFT_ALT_PRESSED, keys::kAltC},
      {"ctrl+c", 'C', 3, LEFT_CTRL_PRESSED, keys::kCtrlBreak},
      {"ctrl+break", VK_CANCEL, 3, LEFT_CTRL_PRESSED, keys::kCtrlBreak},
      {"f1", VK_F1, 0, 0, keys::kF1},
      {"f10", VK_F10, 0, 0, keys::kF10},
      {"a letter", 'S', 'S', SHIFT_PRESSED, 'S'},
      {"a digit", '4', '4', 0, '4'},
      {"an accent, as its code page 850 byte", 0, 0x00E7, 0, 0x87},
      {"altgr types its character", 'Q', '@', LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED, '@'},
      {"a character code page 850 lacks", 0, 0x20AC, 0, keys::kNone},
      {"shift alone", VK_SHIFT, 0, SHIFT_PRESSED, keys::kNone},
  };
  for (const KeyEventCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(key_from_event(down(c)), c.expected);
  }
  // The same record gave kUp with the key down, so bKeyDown alone makes the difference here.
  KEY_EVENT_RECORD up = down(cases[0]);
  up.bKeyDown = FALSE;
  EXPECT_EQ(key_from_event(up), keys::kNone);
}

}  // namespace
}  // namespace campofix::platform
