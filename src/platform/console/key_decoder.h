// Turns the bytes a terminal sends into key codes (keys.h). It holds no clock: the caller
// says how long the line has been quiet, and an ESC or an unfinished sequence quiet for
// kEscGapMs is decided as it stands (a lone ESC is Esc), so Esc costs no noticeable delay.
// Understands the xterm, tmux/screen, linux console and rxvt sequences; typed UTF-8 is
// turned into code page 850 bytes; anything else (mouse or focus reports, unknown keys,
// characters code page 850 lacks) is dropped.
//
// Backspace: the byte the terminal's erase setting names (0x7F on most terminals, 0x08 on
// some) is Backspace, 0x7F always is. When the erase byte is 0x7F, 0x08 is what Ctrl+
// Backspace sends (xterm, VTE); ESC 0x7F (Alt+Backspace) counts as Ctrl+Backspace too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace campofix::platform {

class KeyDecoder {
 public:
  static constexpr int kEscGapMs = 25;

  explicit KeyDecoder(unsigned char erase_byte = 0x7F) : erase_(erase_byte) {}

  void feed(std::string_view bytes) { buffer_.append(bytes); }

  // The next key, or 0 when the bytes held make none yet. `quiet_ms`: time since the last
  // byte was fed.
  int next(int quiet_ms);

  // True while bytes are held that more bytes could still complete.
  bool waiting() const;

  void clear() { buffer_.clear(); }

 private:
  struct Match {
    int key = 0;               // 0 with consumed > 0: bytes dropped
    std::size_t consumed = 0;  // 0: incomplete, wait for more
  };

  Match decode(bool decided) const;
  Match decode_escape(bool decided) const;
  Match decode_csi(bool decided) const;
  Match decode_ss3(bool decided) const;
  Match decode_utf8(bool decided) const;

  std::string buffer_;
  unsigned char erase_;
};

}  // namespace campofix::platform
