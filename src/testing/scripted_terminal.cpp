/*
 * Plays queued keys and size changes back to whoever reads the terminal, in virtual time. type and
 * resize append to one queue, and read_key consumes it from the front, moving the shared clock by
 * the time waited. present keeps the latest screen, and the text of each one once asked to.
 */
#include "testing/scripted_terminal.h"

#include <stdexcept>

#include "platform/console/keys.h"

namespace campofix::platform {

ScriptedTerminal::ScriptedTerminal(int rows, int columns, VirtualClock& clock)
    : rows_(rows), columns_(columns), clock_(clock), shown_(rows, columns) {}

void ScriptedTerminal::type(int key, int delay_ms) {
  queue_.push_back(Scripted{key, delay_ms < 0 ? 0 : delay_ms});
}

void ScriptedTerminal::resize(int rows, int columns, int delay_ms) {
  queue_.push_back(Scripted{keys::kResized, delay_ms < 0 ? 0 : delay_ms, rows, columns});
}

void ScriptedTerminal::type_text(std::string_view text) {
  // The cast keeps bytes from 128 up positive where char is signed.
  for (char byte : text) type(static_cast<unsigned char>(byte));
}

void ScriptedTerminal::present(const Screen& screen, const CursorState& cursor) {
  shown_ = screen;
  cursor_ = cursor;
  ++presents_;
  if (keeping_) {
    std::string text;
    for (int row = 0; row < shown_.rows(); ++row) text += shown_.text_row(row) + '\n';
    screens_.push_back(std::move(text));
  }
}

int ScriptedTerminal::read_key(int timeout_ms) {
  if (queue_.empty()) {
    if (timeout_ms < 0) throw std::runtime_error("no key scripted");
    clock_.advance_ms(timeout_ms);
    return 0;
  }
  Scripted& next = queue_.front();
  // With a delay of 250 and a limit of 100, two reads return 0 and leave 50; the third advances
  // the clock by 50 and returns the key.
  if (timeout_ms >= 0 && next.delay_ms > timeout_ms) {
    clock_.advance_ms(timeout_ms);
    next.delay_ms -= timeout_ms;
    return 0;
  }
  clock_.advance_ms(next.delay_ms);
  const int key = next.key;
  if (key == keys::kResized) {
    rows_ = next.rows;
    columns_ = next.columns;
  }
  queue_.pop_front();
  return key;
}

void ScriptedTerminal::clear_typeahead() {
  // A key with a delay left counts as not yet typed, so it stops the clearing.
  while (!queue_.empty() && queue_.front().delay_ms == 0 && queue_.front().key != keys::kResized)
    queue_.pop_front();
}

}  // namespace campofix::platform
