// The real terminal, through ncursesw. Cells are shown as the Unicode glyphs of their code
// page 850 bytes, in 16 foreground and 16 background colours (bit 7 as a bright
// background; on an 8-colour terminal a bright foreground is bold and a bright background
// normal); only changed cells are sent. Keys are read as bytes and decoded by KeyDecoder.
// Ctrl+C arrives as a key (raw mode). SIGTERM, SIGHUP, SIGINT and SIGQUIT (unless they
// were ignored when the program started) and the faults SIGSEGV, SIGBUS and SIGABRT
// restore the terminal, then end the program by that signal. A terminal type without
// cursor addressing is refused like an unknown one, before anything is sent. A change of
// size comes back from read_key as keys::kResized, with rows() and columns() giving the
// new size; the next present clears the terminal and draws it whole. Input that ends (the
// terminal gone) reads as Ctrl+Break.
#pragma once

#include <memory>
#include <string>

#include "platform/console/terminal.h"
#include "platform/time/clock.h"

namespace campofix::platform {

class CursesTerminal final : public Terminal {
 public:
  // Both stdin and stdout are terminals.
  static bool attached();
  // Takes over the terminal; nullptr with `why` (one line) when it cannot. The terminal
  // is restored when the object goes.
  static std::unique_ptr<CursesTerminal> start(Clock& clock, std::string& why);
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  int rows() const override;
  int columns() const override;
  void present(const Screen& screen, const CursorState& cursor) override;
  int read_key(int timeout_ms) override;
  void clear_typeahead() override;

 private:
  struct State;
  explicit CursesTerminal(Clock& clock);
  bool open(std::string& why);
  void draw(const Screen& screen, bool whole);
  bool take_size();  // true when the terminal's size changed

  Clock& clock_;
  std::unique_ptr<State> state_;
};

}  // namespace campofix::platform
