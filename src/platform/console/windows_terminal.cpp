// Drawing writes the changed stretch of each row with WriteConsoleOutputW. Keys are read
// as console input events into a queue; a wait is WaitForMultipleObjects on the input and
// on an event that the control handler sets for Ctrl+Break (and Ctrl+C, should a console
// deliver it as a signal after all). The handler and the fault filter reach the state
// through the one static pointer below: they can be given nothing else.
#include "platform/console/windows_terminal.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <vector>

#include "platform/console/console_texts.h"
#include "platform/console/cp850.h"
#include "platform/console/keys.h"
#include "platform/console/windows_console_cells.h"
#include "platform/console/windows_console_keys.h"

namespace campofix::platform {

namespace {

// What the console had at the start, given back once, from whichever way out comes first.
struct GiveBack {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE original = INVALID_HANDLE_VALUE;  // the buffer that was active at the start
  HANDLE cancelled = nullptr;              // set by the control handler
  DWORD input_mode = 0;
  bool mode_saved = false;
  std::atomic<bool> done{false};

  void run() {
    if (done.exchange(true)) return;
    if (original != INVALID_HANDLE_VALUE) SetConsoleActiveScreenBuffer(original);
    if (mode_saved) SetConsoleMode(input, input_mode);
  }
};

}  // namespace

struct WindowsTerminal::State {
  GiveBack give_back;
  HANDLE buffer = INVALID_HANDLE_VALUE;  // ours
  int rows = 25;
  int columns = 80;
  Screen shown{1, 1};
  bool drawn = false;
  int shape = -1;
  std::deque<int> keys;
};

namespace {

std::atomic<GiveBack*> active_give_back{nullptr};

// Ctrl+C and Ctrl+Break become the cancel key at the next key read; a console closed, a
// log-off or a shut-down gives the console back before Windows ends the program.
BOOL WINAPI on_control(DWORD event) {
  GiveBack* give_back = active_give_back.load();
  if (give_back == nullptr) return FALSE;
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    SetEvent(give_back->cancelled);
    return TRUE;
  }
  give_back->run();
  return FALSE;
}

LONG WINAPI on_fault(EXCEPTION_POINTERS*) {
  if (GiveBack* give_back = active_give_back.load()) give_back->run();
  return EXCEPTION_CONTINUE_SEARCH;
}

bool is_console(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

bool WindowsTerminal::attached() {
  return is_console(STD_INPUT_HANDLE) && is_console(STD_OUTPUT_HANDLE);
}

std::unique_ptr<WindowsTerminal> WindowsTerminal::start(Clock& clock, std::string& why) {
  if (!attached()) {
    why = cp850_to_utf8(console_texts::kNotATerminal);
    return nullptr;
  }
  std::unique_ptr<WindowsTerminal> terminal(new WindowsTerminal(clock));
  if (!terminal->open(why)) return nullptr;
  return terminal;
}

WindowsTerminal::WindowsTerminal(Clock& clock) : clock_(clock), state_(std::make_unique<State>()) {}

bool WindowsTerminal::open(std::string& why) {
  State& s = *state_;
  GiveBack& g = s.give_back;
  g.input = GetStdHandle(STD_INPUT_HANDLE);
  // The buffer active now, by a handle of its own: a standard handle may name whichever
  // buffer is active when it is used (wine's do), and would give back ours.
  const HANDLE original =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  g.original = original;
  CONSOLE_SCREEN_BUFFER_INFO shown{};
  if (original == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(original, &shown) ||
      !GetConsoleMode(g.input, &g.input_mode)) {
    why = cp850_to_utf8(console_texts::kTerminalSettingsUnread);
    return false;
  }
  g.cancelled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  s.buffer =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (g.cancelled == nullptr || s.buffer == INVALID_HANDLE_VALUE) {
    why = cp850_to_utf8(console_texts::kOwnScreenNotMade);
    return false;
  }
  // The screen is the window: no scrolling lines beyond what shows.
  const COORD window{static_cast<SHORT>(shown.srWindow.Right - shown.srWindow.Left + 1),
                     static_cast<SHORT>(shown.srWindow.Bottom - shown.srWindow.Top + 1)};
  SetConsoleScreenBufferSize(s.buffer, window);
  g.mode_saved = true;
  active_give_back.store(&g);
  SetConsoleCtrlHandler(on_control, TRUE);
  SetUnhandledExceptionFilter(on_fault);
  SetConsoleMode(g.input, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  if (!SetConsoleActiveScreenBuffer(s.buffer)) {
    why = cp850_to_utf8(console_texts::kOwnScreenNotMade);
    return false;
  }
  s.rows = 0;
  take_size();
  return true;
}

WindowsTerminal::~WindowsTerminal() {
  State& s = *state_;
  s.give_back.run();
  SetConsoleCtrlHandler(on_control, FALSE);
  SetUnhandledExceptionFilter(nullptr);
  active_give_back.store(nullptr);
  if (s.buffer != INVALID_HANDLE_VALUE) CloseHandle(s.buffer);
  if (s.give_back.original != INVALID_HANDLE_VALUE) CloseHandle(s.give_back.original);
  if (s.give_back.cancelled != nullptr) CloseHandle(s.give_back.cancelled);
}

int WindowsTerminal::rows() const { return state_->rows; }
int WindowsTerminal::columns() const { return state_->columns; }

bool WindowsTerminal::take_size() {
  State& s = *state_;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(s.buffer, &info)) return false;
  const int rows = std::max(info.srWindow.Bottom - info.srWindow.Top + 1, 1);
  const int columns = std::max(info.srWindow.Right - info.srWindow.Left + 1, 1);
  if (rows == s.rows && columns == s.columns) return false;
  s.rows = rows;
  s.columns = columns;
  s.shown = Screen(rows, columns);
  s.drawn = false;
  return true;
}

void WindowsTerminal::present(const Screen& screen, const CursorState& cursor) {
  State& s = *state_;
  const int rows = std::min(screen.rows(), s.rows);
  const int columns = std::min(screen.columns(), s.columns);
  std::vector<CHAR_INFO> cells;
  for (int r = 0; r < rows; ++r) {
    int first = 0;
    int last = columns - 1;
    if (s.drawn) {
      while (first < columns && screen.at(r, first) == s.shown.at(r, first)) ++first;
      if (first == columns) continue;
      while (last > first && screen.at(r, last) == s.shown.at(r, last)) --last;
    }
    cells.assign(static_cast<std::size_t>(last - first + 1), CHAR_INFO{});
    for (int c = first; c <= last; ++c) {
      const Cell cell = screen.at(r, c);
      s.shown.put(r, c, cell);
      cells[static_cast<std::size_t>(c - first)] = console_cell(cell);
    }
    SMALL_RECT where{static_cast<SHORT>(first), static_cast<SHORT>(r), static_cast<SHORT>(last),
                     static_cast<SHORT>(r)};
    WriteConsoleOutputW(s.buffer, cells.data(), {static_cast<SHORT>(last - first + 1), 1}, {0, 0},
                        &where);
  }
  s.drawn = true;
  const COORD at{static_cast<SHORT>(std::clamp(cursor.column, 0, s.columns - 1)),
                 static_cast<SHORT>(std::clamp(cursor.row, 0, s.rows - 1))};
  SetConsoleCursorPosition(s.buffer, at);
  if (cursor.shape != s.shape) {
    CONSOLE_CURSOR_INFO shape{25, cursor.shape == 0 ? FALSE : TRUE};
    SetConsoleCursorInfo(s.buffer, &shape);
    s.shape = cursor.shape;
  }
}

// Every event waiting now, turned into key codes; a change of size as keys::kResized.
void WindowsTerminal::take_events() {
  State& s = *state_;
  DWORD waiting = 0;
  const HANDLE input = s.give_back.input;
  if (!GetNumberOfConsoleInputEvents(input, &waiting) || waiting == 0) return;
  std::vector<INPUT_RECORD> events(waiting);
  DWORD got = 0;
  if (!ReadConsoleInputW(input, events.data(), waiting, &got)) return;
  for (DWORD i = 0; i < got; ++i) {
    const INPUT_RECORD& event = events[i];
    if (event.EventType == KEY_EVENT) {
      const int key = key_from_event(event.Event.KeyEvent);
      if (key == keys::kNone) continue;
      const WORD repeats = std::max<WORD>(event.Event.KeyEvent.wRepeatCount, 1);
      for (WORD n = 0; n < repeats; ++n) s.keys.push_back(key);
    } else if (event.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      s.keys.push_back(keys::kResized);
    }
  }
}

int WindowsTerminal::read_key(int timeout_ms) {
  State& s = *state_;
  const std::int64_t deadline = clock_.now_ms() + (timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    const HANDLE cancelled = s.give_back.cancelled;
    if (WaitForSingleObject(cancelled, 0) == WAIT_OBJECT_0) {
      ResetEvent(cancelled);
      return keys::kCtrlBreak;
    }
    while (!s.keys.empty()) {
      const int key = s.keys.front();
      s.keys.pop_front();
      if (key != keys::kResized) return key;
      if (take_size()) return keys::kResized;
    }
    DWORD wait = INFINITE;
    if (timeout_ms >= 0) {
      const std::int64_t left = std::max<std::int64_t>(deadline - clock_.now_ms(), 0);
      wait = static_cast<DWORD>(left);
    }
    const HANDLE handles[2] = {cancelled, s.give_back.input};
    const DWORD woke = WaitForMultipleObjects(2, handles, FALSE, wait);
    if (woke == WAIT_TIMEOUT) return keys::kNone;
    if (woke == WAIT_FAILED) return keys::kCtrlBreak;  // the console is gone
    if (woke == WAIT_OBJECT_0 + 1) take_events();
  }
}

void WindowsTerminal::clear_typeahead() {
  FlushConsoleInputBuffer(state_->give_back.input);
  state_->keys.clear();
}

}  // namespace campofix::platform
