/*
 * Stands in for a screen and keyboard: the size is the console's fixed layout, output is
 * discarded, and a key read either returns 0 at once or, with a negative timeout, throws.
 */
#include "platform/console/headless_terminal.h"

#include <stdexcept>

#include "platform/console/console.h"

namespace campofix::platform {

int HeadlessTerminal::rows() const { return Console::kLayoutRows; }
int HeadlessTerminal::columns() const { return Console::kLayoutColumns; }
void HeadlessTerminal::present(const Screen&, const CursorState&) {}

int HeadlessTerminal::read_key(int timeout_ms) {
  if (timeout_ms < 0) throw std::logic_error("a key was awaited in a run without a terminal");
  return 0;
}

void HeadlessTerminal::clear_typeahead() {}

}  // namespace campofix::platform
