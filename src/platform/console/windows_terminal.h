// The real console on Windows, through the Win32 console API. The program's screen is a
// console screen buffer of its own, made active at the start, so the console the program
// was started from comes back as it was, with its text, cursor and window. Cells are shown
// as the Unicode glyphs of their code page 850 bytes, their colour byte taken as the
// console's attribute (the same 16 colours in the same order; the blink bit a bright
// background). Keys come from console input events; Ctrl+C and Ctrl+Break (the input's
// processing turned off, and a control handler for the break) arrive as cancel keys.
// The input mode and the active buffer are restored when the object goes, and also when
// the console window is closed, the session ends or the program faults. A change of the
// window's size comes back from read_key as keys::kResized.
#pragma once

#include <memory>
#include <string>

#include "platform/console/terminal.h"
#include "platform/time/clock.h"

namespace campofix::platform {

class WindowsTerminal final : public Terminal {
 public:
  // Both stdin and stdout are the console.
  static bool attached();
  // Takes over the console; nullptr with `why` (one line) when it cannot. The console is
  // restored when the object goes.
  static std::unique_ptr<WindowsTerminal> start(Clock& clock, std::string& why);
  ~WindowsTerminal() override;
  WindowsTerminal(const WindowsTerminal&) = delete;
  WindowsTerminal& operator=(const WindowsTerminal&) = delete;

  int rows() const override;
  int columns() const override;
  void present(const Screen& screen, const CursorState& cursor) override;
  int read_key(int timeout_ms) override;
  void clear_typeahead() override;

 private:
  struct State;
  explicit WindowsTerminal(Clock& clock);
  bool open(std::string& why);
  bool take_size();  // true when the window's size changed
  void take_events();

  Clock& clock_;
  std::unique_ptr<State> state_;
};

}  // namespace campofix::platform
