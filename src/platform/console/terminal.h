// A terminal presents the Screen and delivers key codes. CursesTerminal is the real one,
// ScriptedTerminal the one tests type into.
#pragma once

#include "platform/console/screen.h"

namespace campofix::platform {

struct CursorState {
  int row = 0;
  int column = 0;
  int shape = 1;  // 0 hidden, 1 normal
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // The size now: the start-up size until read_key gives keys::kResized.
  virtual int rows() const = 0;
  virtual int columns() const = 0;
  // Shows the screen; sends only the cells changed since the last call.
  virtual void present(const Screen& screen, const CursorState& cursor) = 0;
  // The next key code: waits at most timeout_ms (-1 without limit, 0 not at all); 0 when
  // none came. Cancel keys come back as keys::kAltC or keys::kCtrlBreak; a change of the
  // terminal's size ends the wait with keys::kResized.
  virtual int read_key(int timeout_ms) = 0;
  virtual void clear_typeahead() = 0;
};

}  // namespace campofix::platform
