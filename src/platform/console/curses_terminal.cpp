// Curses only draws here: keys are read straight from stdin with poll() and decoded by
// KeyDecoder, and curses never reads input (no keypad, no typeahead check). Every mode
// change is undone by ModeUndo, the same routine on the normal end and on every signal
// that ends the program, so endwin() is never used. The signal handlers reach the undo
// through the one static pointer below: a handler can be given nothing else. A change of
// size is noticed by a flag that SIGWINCH sets and taken at the next key read, which
// reports it to the console instead of a key.
#include "platform/console/curses_terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "platform/console/console_texts.h"
#include "platform/console/cp850.h"
#include "platform/console/key_decoder.h"
#include "platform/console/keys.h"
#include "platform/console/mode_undo.h"
#include "platform/console/terminal_type.h"

namespace campofix::platform {

namespace {

std::atomic<ModeUndo*> active_undo{nullptr};
volatile sig_atomic_t resized = 0;
// SIGWINCH also writes a byte here, so a wait in poll() wakes even when the signal came
// just before it started.
volatile sig_atomic_t wake_fd = -1;

// The undo puts the actions found at start-up back too, so the signal raised again ends
// the program as it would have without us (a fault's stays pending until the handler
// returns).
void end_by_signal(int signal_number) {
  if (ModeUndo* undo = active_undo.load()) undo->run();
  struct sigaction now {};
  sigaction(signal_number, nullptr, &now);
  if (now.sa_handler == end_by_signal) signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// Signals a person or the system sends to end a program; one left ignored by whoever
// started us stays ignored.
constexpr std::array<int, 4> kEndingSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// Faults: the terminal is given back as far as a broken program still can.
constexpr std::array<int, 3> kFaultSignals = {SIGSEGV, SIGBUS, SIGABRT};

void note_resize(int) {
  const int saved_errno = errno;
  resized = 1;
  if (wake_fd >= 0) {
    const char byte = 1;
    // A write that fails finds the pipe full, so a wake-up is already there.
    const ssize_t written = ::write(wake_fd, &byte, 1);
    static_cast<void>(written);
  }
  errno = saved_errno;
}

// PC colour numbers (blue 1, green 2, cyan 3, red 4, ...) in curses' order.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};

void add_capability(std::string& bytes, const char* name) {
  const char* value = tigetstr(name);
  if (value != nullptr && value != reinterpret_cast<const char*>(-1)) bytes += value;
}

bool is_terminal(int fd) { return isatty(fd) == 1; }

}  // namespace

struct CursesTerminal::State {
  ModeUndo undo;
  SCREEN* screen = nullptr;
  KeyDecoder decoder;
  int rows = 25;
  int columns = 80;
  Screen shown{1, 1};
  bool drawn = false;
  bool repaint = false;  // the next present clears the terminal and draws every cell
  std::array<int, 2> wake{-1, -1};
  int shape = -1;
  bool colours = false;
  bool colours16 = false;
  std::array<short, 256> pairs{};
  short next_pair = 1;
  std::int64_t last_byte_ms = 0;
};

bool CursesTerminal::attached() { return is_terminal(STDIN_FILENO) && is_terminal(STDOUT_FILENO); }

std::unique_ptr<CursesTerminal> CursesTerminal::start(Clock& clock, std::string& why) {
  if (!attached()) {
    why = cp850_to_utf8(console_texts::kNotATerminal);
    return nullptr;
  }
  std::unique_ptr<CursesTerminal> terminal(new CursesTerminal(clock));
  if (!terminal->open(why)) return nullptr;
  return terminal;
}

CursesTerminal::CursesTerminal(Clock& clock) : clock_(clock), state_(std::make_unique<State>()) {}

bool CursesTerminal::open(std::string& why) {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_ALL, "C.UTF-8");

  if (!terminal_type_usable(STDOUT_FILENO, why)) return false;
  State& s = *state_;
  struct termios saved {};
  if (!s.undo.save_terminal_mode(STDIN_FILENO, saved)) {
    why = cp850_to_utf8(console_texts::kTerminalSettingsUnread);
    return false;
  }
  s.decoder = KeyDecoder(saved.c_cc[VERASE] == 0x08 ? 0x08 : 0x7F);
  if (pipe2(s.wake.data(), O_NONBLOCK | O_CLOEXEC) != 0) s.wake = {-1, -1};
  wake_fd = s.wake[1];
  active_undo.store(&s.undo);
  for (int signal_number : kEndingSignals) {
    struct sigaction old {};
    sigaction(signal_number, nullptr, &old);
    if (old.sa_handler != SIG_IGN) s.undo.install_signal(signal_number, end_by_signal);
  }
  for (int signal_number : kFaultSignals) s.undo.install_signal(signal_number, end_by_signal);
  s.undo.install_signal(SIGWINCH, note_resize);

  s.screen = newterm(nullptr, stdout, stdin);
  if (s.screen == nullptr) {
    why = unknown_terminal_type();
    return false;
  }
  std::string undo_bytes;
  for (const char* name : {"sgr0", "op", "cnorm", "rmcup"}) add_capability(undo_bytes, name);
  s.undo.write_on_undo(STDOUT_FILENO, undo_bytes);

  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  typeahead(-1);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  s.rows = std::max(LINES, 1);
  s.columns = std::max(COLS, 1);
  s.shown = Screen(s.rows, s.columns);
  if (has_colors() && start_color() == OK) {
    s.colours = true;
    s.colours16 = COLORS >= 16;
  }
  s.last_byte_ms = clock_.now_ms();
  return true;
}

CursesTerminal::~CursesTerminal() {
  std::fflush(stdout);
  state_->undo.run();
  if (state_->screen != nullptr) delscreen(state_->screen);
  active_undo.store(nullptr);
  wake_fd = -1;
  for (int fd : state_->wake) {
    if (fd >= 0) close(fd);
  }
}

int CursesTerminal::rows() const { return state_->rows; }
int CursesTerminal::columns() const { return state_->columns; }

void CursesTerminal::draw(const Screen& screen, bool whole) {
  State& s = *state_;
  const int rows = std::min(screen.rows(), s.rows);
  const int columns = std::min(screen.columns(), s.columns);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const Cell cell = screen.at(r, c);
      if (!whole && cell == s.shown.at(r, c)) continue;
      s.shown.put(r, c, cell);
      const int fore = cell.colour & 0x0F;
      const int back = (cell.colour >> 4) & 0x0F;
      attr_t attributes = A_NORMAL;
      short pair = 0;
      if (s.colours) {
        short& known = s.pairs[cell.colour];
        if (known == 0 && s.next_pair < COLOR_PAIRS) {
          const short f =
              static_cast<short>(kCursesColour[fore & 7] + (s.colours16 && (fore & 8) ? 8 : 0));
          const short b =
              static_cast<short>(kCursesColour[back & 7] + (s.colours16 && (back & 8) ? 8 : 0));
          if (init_pair(s.next_pair, f, b) == OK) known = s.next_pair++;
        }
        pair = known;
        if (!s.colours16 && (fore & 8)) attributes |= A_BOLD;
      } else if ((back & 7) > (fore & 7)) {
        attributes |= A_REVERSE;
      }
      const wchar_t glyph[2] = {static_cast<wchar_t>(cp850_glyph(cell.byte)), L'\0'};
      cchar_t shown_cell;
      setcchar(&shown_cell, glyph, attributes, pair, nullptr);
      mvadd_wch(r, c, &shown_cell);
    }
  }
}

bool CursesTerminal::take_size() {
  State& s = *state_;
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return false;
  if (size.ws_row == s.rows && size.ws_col == s.columns) return false;
  resizeterm(size.ws_row, size.ws_col);
  s.rows = size.ws_row;
  s.columns = size.ws_col;
  s.shown = Screen(s.rows, s.columns);
  s.repaint = true;
  return true;
}

void CursesTerminal::present(const Screen& screen, const CursorState& cursor) {
  State& s = *state_;
  const bool whole = !s.drawn || s.repaint;
  if (s.repaint) {
    // Cells beyond a smaller screen are blank, not what an earlier size left there.
    erase();
    clearok(curscr, TRUE);
    s.repaint = false;
  }
  draw(screen, whole);
  s.drawn = true;
  move(std::clamp(cursor.row, 0, s.rows - 1), std::clamp(cursor.column, 0, s.columns - 1));
  if (cursor.shape != s.shape) {
    curs_set(cursor.shape == 0 ? 0 : 1);
    s.shape = cursor.shape;
  }
  refresh();
}

int CursesTerminal::read_key(int timeout_ms) {
  State& s = *state_;
  const std::int64_t deadline = clock_.now_ms() + (timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    const std::int64_t now = clock_.now_ms();
    const int quiet = static_cast<int>(std::min<std::int64_t>(now - s.last_byte_ms, 1'000'000));
    if (const int key = s.decoder.next(quiet)) return key;
    if (resized != 0) {
      resized = 0;
      if (take_size()) return keys::kResized;
      // The same size: only drawn again whole, as a person would want after a garbled screen.
      clearok(curscr, TRUE);
      draw(s.shown, true);
      refresh();
    }
    int wait = -1;
    if (timeout_ms >= 0) wait = static_cast<int>(std::max<std::int64_t>(deadline - now, 0));
    if (s.decoder.waiting()) {
      const int gap = std::max(KeyDecoder::kEscGapMs - quiet, 0);
      wait = wait < 0 ? gap : std::min(wait, gap);
    }
    std::array<struct pollfd, 2> inputs{{{STDIN_FILENO, POLLIN, 0}, {s.wake[0], POLLIN, 0}}};
    const int ready = poll(inputs.data(), s.wake[0] >= 0 ? 2 : 1, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return keys::kCtrlBreak;
    }
    if (inputs[1].revents != 0) {
      char drained[64];
      while (::read(s.wake[0], drained, sizeof drained) > 0) {
      }
      if (inputs[0].revents == 0) continue;
    }
    if (ready == 0) {
      // An ESC still undecided at the deadline waits for the next read.
      if (timeout_ms >= 0 && clock_.now_ms() >= deadline) return keys::kNone;
      continue;
    }
    char bytes[256];
    const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return keys::kCtrlBreak;
    s.decoder.feed(std::string_view(bytes, static_cast<std::size_t>(n)));
    s.last_byte_ms = clock_.now_ms();
  }
}

void CursesTerminal::clear_typeahead() {
  tcflush(STDIN_FILENO, TCIFLUSH);
  state_->decoder.clear();
}

}  // namespace campofix::platform
