// Key codes as the console delivers them. Printable characters give their byte.
#pragma once

namespace campofix::platform::keys {

inline constexpr int kNone = 0;
inline constexpr int kHome = 1;
inline constexpr int kCtrlRight = 2;
inline constexpr int kPgDn = 3;
inline constexpr int kRight = 4;
inline constexpr int kUp = 5;
inline constexpr int kEnd = 6;
inline constexpr int kDel = 7;
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kPgUp = 18;
inline constexpr int kLeft = 19;
inline constexpr int kIns = 22;
inline constexpr int kCtrlEnd = 23;
inline constexpr int kDown = 24;
inline constexpr int kCtrlLeft = 26;
inline constexpr int kEsc = 27;
inline constexpr int kF1 = 28;
inline constexpr int kCtrlHome = 29;
inline constexpr int kCtrlPgDn = 30;
inline constexpr int kCtrlPgUp = 31;
inline constexpr int kCtrlBackspace = 127;
inline constexpr int kShiftTab = 271;
// F2..F10 are -1..-9, F11 -40, F12 -41.
inline constexpr int kF2 = -1;
inline constexpr int kF3 = -2;
inline constexpr int kF4 = -3;
inline constexpr int kF5 = -4;
inline constexpr int kF6 = -5;
inline constexpr int kF7 = -6;
inline constexpr int kF8 = -7;
inline constexpr int kF9 = -8;
inline constexpr int kF10 = -9;
inline constexpr int kF11 = -40;
inline constexpr int kF12 = -41;

// Ctrl with a letter: 513 (A) to 538 (Z).
constexpr int ctrl(char upper_letter) { return 513 + (upper_letter - 'A'); }
inline constexpr int kCtrlT = ctrl('T');
inline constexpr int kCtrlU = ctrl('U');
inline constexpr int kCtrlW = ctrl('W');
inline constexpr int kCtrlY = ctrl('Y');

// Alt with a letter: 256 + the letter's keyboard scan code (Alt+A 286, Alt+C 302); a
// lower-case letter counts as its upper case, anything else gives kNone.
int alt(char upper_letter);
inline constexpr int kAltA = 286;
inline constexpr int kAltC = 302;

// Ctrl+Break (Ctrl+C on a terminal). Like Alt+C it is never returned by a key read: the
// console ends the program instead.
inline constexpr int kCtrlBreak = 0x7FFF;

// Not a key: a terminal's read ends with it when the terminal changed size. The console
// takes the new size and reads on; no caller of the console ever sees it.
inline constexpr int kResized = 0x7FFE;

}  // namespace campofix::platform::keys
