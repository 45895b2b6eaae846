#include "platform/console/windows_console_keys.h"

#include "platform/console/cp850.h"
#include "platform/console/keys.h"

namespace campofix::platform {

namespace {

int function_key(WORD key) {
  static constexpr int kKeys[] = {keys::kF1, keys::kF2,  keys::kF3,  keys::kF4,
                                  keys::kF5, keys::kF6,  keys::kF7,  keys::kF8,
                                  keys::kF9, keys::kF10, keys::kF11, keys::kF12};
  return kKeys[key - VK_F1];
}

// The keys a terminal sends as sequences; with Ctrl, the ones that have a Ctrl code.
int movement_key(WORD key, bool ctrl) {
  switch (key) {
    case VK_UP:
      return keys::kUp;
    case VK_DOWN:
      return keys::kDown;
    case VK_LEFT:
      return ctrl ? keys::kCtrlLeft : keys::kLeft;
    case VK_RIGHT:
      return ctrl ? keys::kCtrlRight : keys::kRight;
    case VK_HOME:
      return ctrl ? keys::kCtrlHome : keys::kHome;
    case VK_END:
      return ctrl ? keys::kCtrlEnd : keys::kEnd;
    case VK_PRIOR:
      return ctrl ? keys::kCtrlPgUp : keys::kPgUp;
    case VK_NEXT:
      return ctrl ? keys::kCtrlPgDn : keys::kPgDn;
    case VK_INSERT:
      return keys::kIns;
    case VK_DELETE:
      return keys::kDel;
    default:
      return keys::kNone;
  }
}

// A control character as the terminal's byte of it reads (Ctrl+C is the cancel key there
// too); a printable one as its code page 850 byte.
int character_key(wchar_t character) {
  switch (character) {
    case 0x03:
      return keys::kCtrlBreak;
    case 0x08:
      return keys::kCtrlBackspace;
    case 0x09:
      return keys::kTab;
    case 0x0A:
    case 0x0D:
      return keys::kEnter;
    default:
      break;
  }
  if (character >= 1 && character <= 26) return keys::ctrl(static_cast<char>('A' + character - 1));
  if (character < 0x20 || character == 0x7F) return keys::kNone;
  const int byte = cp850_from_unicode(static_cast<char32_t>(character));
  return byte < 0 ? keys::kNone : byte;
}

}  // namespace

int key_from_event(const KEY_EVENT_RECORD& event) {
  if (!event.bKeyDown) return keys::kNone;
  const DWORD state = event.dwControlKeyState;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  const bool shift = (state & SHIFT_PRESSED) != 0;
  const WORD key = event.wVirtualKeyCode;
  if (key >= VK_F1 && key <= VK_F12) return function_key(key);
  if (const int moved = movement_key(key, ctrl); moved != keys::kNone) return moved;
  switch (key) {
    case VK_CANCEL:
      return keys::kCtrlBreak;
    case VK_ESCAPE:
      return keys::kEsc;
    case VK_RETURN:
      return keys::kEnter;
    case VK_BACK:
      return ctrl ? keys::kCtrlBackspace : keys::kBackspace;
    case VK_TAB:
      return shift ? keys::kShiftTab : keys::kTab;
    default:
      break;
  }
  // Alt with a letter; Ctrl+Alt is AltGr, which types a character.
  if (alt && !ctrl && key >= 'A' && key <= 'Z') return keys::alt(static_cast<char>(key));
  if (alt && !ctrl) return keys::kNone;
  return character_key(event.uChar.UnicodeChar);
}

}  // namespace campofix::platform
