/*
 * Turns a letter into the code of its Alt combination through a table indexed by alphabet
 * position.
 */
#include "platform/console/keys.h"

namespace campofix::platform::keys {

int alt(char upper_letter) {
  // PC keyboard scan codes of A..Z.
  static constexpr unsigned char kScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                              0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                              0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  char letter = upper_letter;
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  // This check keeps the table index within 0 to 25: 'z' has become 'Z', index 25, giving 256 + 44
  // = 300.
  if (letter < 'A' || letter > 'Z') return kNone;
  return 256 + kScan[letter - 'A'];
}

}  // namespace campofix::platform::keys
