// The terminal tests type into. Keys are queued with an optional delay in virtual
// milliseconds, counted from the key before; a read with a time limit advances the
// VirtualClock instead of sleeping, so a 0.1 s wait costs nothing. The last presented
// screen stays readable. A change of size is scripted in line with the keys: the read
// that reaches it takes the new size and gives keys::kResized. A read without limit when
// no key is queued throws std::runtime_error("no key scripted"), so a test that runs out
// of keys fails instead of hanging.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/terminal.h"
#include "platform/time/clock.h"

namespace campofix::platform {

class ScriptedTerminal final : public Terminal {
 public:
  ScriptedTerminal(int rows, int columns, VirtualClock& clock);

  void type(int key, int delay_ms = 0);
  void type_text(std::string_view text);  // one key per byte, no delay
  void resize(int rows, int columns, int delay_ms = 0);

  int rows() const override { return rows_; }
  int columns() const override { return columns_; }
  void present(const Screen& screen, const CursorState& cursor) override;
  int read_key(int timeout_ms) override;
  // Drops the keys queued without delay at the front, up to a change of size.
  void clear_typeahead() override;

  const Screen& screen() const { return shown_; }  // as last presented
  const CursorState& cursor() const { return cursor_; }
  std::string text_row(int row) const { return shown_.text_row(row); }
  std::vector<std::uint8_t> colour_row(int row) const { return shown_.colour_row(row); }
  int presents() const { return presents_; }
  // Every screen presented from now on, its rows' text one after another: what a person saw,
  // in order.
  void keep_screens() { keeping_ = true; }
  const std::vector<std::string>& screens() const { return screens_; }
  std::size_t keys_left() const { return queue_.size(); }

 private:
  struct Scripted {
    int key;
    int delay_ms;
    int rows = 0;  // for keys::kResized, the new size
    int columns = 0;
  };

  int rows_;
  int columns_;
  VirtualClock& clock_;
  std::deque<Scripted> queue_;
  Screen shown_;
  CursorState cursor_;
  int presents_ = 0;
  bool keeping_ = false;
  std::vector<std::string> screens_;
};

}  // namespace campofix::platform
