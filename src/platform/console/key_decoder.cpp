// ESC [ params final (CSI) and ESC O final (SS3) are parsed in general and then looked
// up, so the modifier forms (ESC [1;5D) and the rxvt forms (ESC [7^, ESC Od) share one
// table each.
#include "platform/console/key_decoder.h"

#include <algorithm>
#include <vector>

#include "platform/console/cp850.h"
#include "platform/console/keys.h"

namespace campofix::platform {

namespace {

constexpr unsigned char kEscByte = 0x1B;
// Bounds how many bytes an unending CSI sequence may hold back before they are dropped.
constexpr std::size_t kLongestSequence = 32;

// A key without a Ctrl form comes back unchanged, so Ctrl+Up reads as Up.
int with_ctrl(int key) {
  switch (key) {
    case keys::kLeft:
      return keys::kCtrlLeft;
    case keys::kRight:
      return keys::kCtrlRight;
    case keys::kHome:
      return keys::kCtrlHome;
    case keys::kEnd:
      return keys::kCtrlEnd;
    case keys::kPgUp:
      return keys::kCtrlPgUp;
    case keys::kPgDn:
      return keys::kCtrlPgDn;
    default:
      return key;
  }
}

int letter_key(unsigned char final) {
  switch (final) {
    case 'A':
      return keys::kUp;
    case 'B':
      return keys::kDown;
    case 'C':
      return keys::kRight;
    case 'D':
      return keys::kLeft;
    case 'H':
      return keys::kHome;
    case 'F':
      return keys::kEnd;
    case 'P':
      return keys::kF1;
    case 'Q':
      return keys::kF2;
    case 'R':
      return keys::kF3;
    case 'S':
      return keys::kF4;
    default:
      return keys::kNone;
  }
}

// A sequence without a number passes -1 here and gives kNone, like the unassigned numbers.
int tilde_key(int number) {
  switch (number) {
    case 1:
    case 7:
      return keys::kHome;
    case 2:
      return keys::kIns;
    case 3:
      return keys::kDel;
    case 4:
    case 8:
      return keys::kEnd;
    case 5:
      return keys::kPgUp;
    case 6:
      return keys::kPgDn;
    case 11:
      return keys::kF1;
    case 12:
      return keys::kF2;
    case 13:
      return keys::kF3;
    case 14:
      return keys::kF4;
    case 15:
      return keys::kF5;
    case 17:
      return keys::kF6;
    case 18:
      return keys::kF7;
    case 19:
      return keys::kF8;
    case 20:
      return keys::kF9;
    case 21:
      return keys::kF10;
    case 23:
      return keys::kF11;
    case 24:
      return keys::kF12;
    default:
      return keys::kNone;
  }
}

int single_byte(unsigned char byte, unsigned char erase) {
  // The erase byte is tested first, so 0x08 is Backspace on a terminal set that way and
  // Ctrl+Backspace on others.
  if (byte == 0x7F || byte == erase) return keys::kBackspace;
  switch (byte) {
    case 0x08:
      return keys::kCtrlBackspace;
    case 0x09:
      return keys::kTab;
    case 0x0A:
    case 0x0D:
      return keys::kEnter;
    case 0x03:
      return keys::kCtrlBreak;
    default:
      break;
  }
  // Tab, Enter, 0x08 and Ctrl+C lie in this range too and must be taken out above. 0x14 is 20,
  // which gives 'A' + 19, the letter T.
  if (byte >= 1 && byte <= 26) return keys::ctrl(static_cast<char>('A' + byte - 1));
  if (byte >= 0x20 && byte < 0x7F) return byte;
  return keys::kNone;
}

}  // namespace

// Dropped bytes are passed over until a key is found; the bytes behind that key stay for the next
// call. Once the gap has passed, each decoding step consumes at least one byte, so repeated calls
// empty the buffer.
int KeyDecoder::next(int quiet_ms) {
  while (!buffer_.empty()) {
    const Match match = decode(quiet_ms >= kEscGapMs);
    if (match.consumed == 0) return keys::kNone;
    buffer_.erase(0, match.consumed);
    if (match.key != keys::kNone) return match.key;
  }
  return keys::kNone;
}

// The empty test must come first, because decode reads the first byte.
bool KeyDecoder::waiting() const { return !buffer_.empty() && decode(false).consumed == 0; }

KeyDecoder::Match KeyDecoder::decode(bool decided) const {
  const auto byte = static_cast<unsigned char>(buffer_[0]);
  if (byte == kEscByte) return decode_escape(decided);
  if (byte >= 0x80) return decode_utf8(decided);
  return {single_byte(byte, erase_), 1};
}

KeyDecoder::Match KeyDecoder::decode_escape(bool decided) const {
  if (buffer_.size() == 1) return decided ? Match{keys::kEsc, 1} : Match{};
  const auto second = static_cast<unsigned char>(buffer_[1]);
  if (second == '[') return decode_csi(decided);
  if (second == 'O') return decode_ss3(decided);
  if (second == 0x7F || second == 0x08) return {keys::kCtrlBackspace, 2};
  if ((second >= 'A' && second <= 'Z') || (second >= 'a' && second <= 'z')) {
    return {keys::alt(static_cast<char>(second)), 2};
  }
  // Only the ESC is consumed, so the byte after it is decoded afresh: ESC 1 gives Esc and then 1.
  return {keys::kEsc, 1};
}

KeyDecoder::Match KeyDecoder::decode_csi(bool decided) const {
  const std::size_t size = buffer_.size();
  // After the gap, ESC [ is taken as Esc, and the bracket stays to be read as a typed character.
  if (size == 2) return decided ? Match{keys::kEsc, 1} : Match{};
  // Must come before the general loop, where the second bracket would count as a final byte and
  // leave the letter to be read as typed.
  if (buffer_[2] == '[') {  // linux console F1-F5: ESC [ [ A..E
    if (size == 3) return decided ? Match{keys::kNone, 3} : Match{};
    const char f = buffer_[3];
    const int key = f == 'A'   ? keys::kF1
                    : f == 'B' ? keys::kF2
                    : f == 'C' ? keys::kF3
                    : f == 'D' ? keys::kF4
                    : f == 'E' ? keys::kF5
                               : keys::kNone;
    return {key, 4};
  }
  std::vector<int> params;
  bool private_marker = false;
  // -1 means no digits were seen, which keeps a missing parameter apart from 0.
  int current = -1;
  for (std::size_t i = 2; i < size; ++i) {
    const auto c = static_cast<unsigned char>(buffer_[i]);
    if (c >= '0' && c <= '9') {
      // The cap keeps a long run of digits from overflowing the int.
      current = std::min((current < 0 ? 0 : current * 10) + (c - '0'), 99999);
    } else if (c == ';') {
      params.push_back(current);
      current = -1;
    } else if (c >= 0x3C && c <= 0x3F) {
      private_marker = true;
    } else if ((c >= 0x40 && c <= 0x7E) || c == '$') {
      // The last parameter is pushed here, even when it is missing, so params[0] exists below.
      params.push_back(current);
      // Private sequences such as mouse reports are consumed up to their final byte, so no part of
      // them turns into typed characters.
      if (private_marker) return {keys::kNone, i + 1};
      // The second parameter is one more than a set of bits in which 4 is Ctrl: 5 gives 4, Ctrl; 6
      // gives 5, Ctrl with Shift; 2 gives 1, Shift, which is ignored.
      const int modifier = params.size() > 1 && params[1] > 0 ? params[1] - 1 : 0;
      bool ctrl = (modifier & 4) != 0;
      int key = keys::kNone;
      if (c == '~' || c == '^' || c == '@' || c == '$') {
        key = tilde_key(params[0]);
        // rxvt marks Ctrl by the final byte instead: ESC [7^ is Home with Ctrl.
        ctrl = ctrl || c == '^' || c == '@';
      } else if (c == 'Z') {
        key = keys::kShiftTab;
      } else {
        key = letter_key(c);
      }
      return {ctrl ? with_ctrl(key) : key, i + 1};
    } else {
      // The offending byte is not consumed, so in ESC [1 ESC [B the second ESC still starts a
      // Down.
      return {keys::kNone, i};  // not a sequence after all: drop what came so far
    }
    if (i + 1 >= kLongestSequence) return {keys::kNone, i + 1};
  }
  return decided ? Match{keys::kNone, size} : Match{};
}

KeyDecoder::Match KeyDecoder::decode_ss3(bool decided) const {
  const std::size_t size = buffer_.size();
  std::size_t i = 2;
  bool ctrl = false;
  while (i < size && buffer_[i] >= '0' && buffer_[i] <= '9') {
    // The same numbering as in CSI: in ESC O5D, '5' - '1' is 4, which is Ctrl.
    const int modifier = buffer_[i] > '1' ? buffer_[i] - '1' : 0;
    ctrl = ctrl || (modifier & 4) != 0;
    ++i;
  }
  if (i >= size) {
    if (!decided) return {};
    // Nothing after ESC O means Alt with the letter O; with digits behind it, it is an unfinished
    // sequence and is dropped.
    return i == 2 ? Match{keys::alt('O'), 2} : Match{keys::kNone, size};
  }
  const auto final = static_cast<unsigned char>(buffer_[i]);
  int key = letter_key(final);
  switch (final) {  // rxvt Ctrl+arrows, and the keypad in application mode
    case 'a':
      key = keys::kUp;
      ctrl = true;
      break;
    case 'b':
      key = keys::kDown;
      ctrl = true;
      break;
    case 'c':
      key = keys::kRight;
      ctrl = true;
      break;
    case 'd':
      key = keys::kLeft;
      ctrl = true;
      break;
    case 'M':
      key = keys::kEnter;
      break;
    case 'j':
      key = '*';
      break;
    case 'k':
      key = '+';
      break;
    case 'm':
      key = '-';
      break;
    case 'n':
      key = '.';
      break;
    case 'o':
      key = '/';
      break;
    default:
      // The letters p to y stand for the keypad digits 0 to 9, so t gives 4. Other unknown finals
      // keep kNone and are dropped.
      if (final >= 'p' && final <= 'y') key = '0' + (final - 'p');
      break;
  }
  return {ctrl ? with_ctrl(key) : key, i + 1};
}

KeyDecoder::Match KeyDecoder::decode_utf8(bool decided) const {
  const auto lead = static_cast<unsigned char>(buffer_[0]);
  std::size_t length = 0;
  char32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    // A continuation byte without a lead, or an impossible lead, is dropped alone.
    return {keys::kNone, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= buffer_.size()) return decided ? Match{keys::kNone, i} : Match{};
    const auto c = static_cast<unsigned char>(buffer_[i]);
    // The byte that breaks the character is kept, as it may start the next key.
    if ((c & 0xC0) != 0x80) return {keys::kNone, i};
    // Each continuation byte adds six bits: C3 A7 gives 3 * 64 + 0x27 = 0xE7, which is byte 0x87
    // in code page 850.
    code = (code << 6) | (c & 0x3F);
  }
  const int byte = cp850_from_unicode(code);
  return {byte < 0 ? keys::kNone : byte, length};
}

}  // namespace campofix::platform
