// The terminal of a run that has none (the unattended repair): it presents nothing and no
// key ever comes. A read with a limit gives "no key" at once, without waiting; a read
// without limit would wait forever, so it throws std::logic_error instead: such a run
// never waits for input, and a path that asks for a key is a fault of the program.
#pragma once

#include "platform/console/terminal.h"

namespace campofix::platform {

class HeadlessTerminal final : public Terminal {
 public:
  int rows() const override;
  int columns() const override;
  void present(const Screen& screen, const CursorState& cursor) override;
  int read_key(int timeout_ms) override;
  void clear_typeahead() override;
};

}  // namespace campofix::platform
