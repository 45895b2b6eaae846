// A console is the program's alone when it is the only process attached to it: one started
// from a command prompt shares it with the prompt's own process. The wait reads key events
// with Ctrl+C as one more key (the input's processing off), so that it cannot end the program
// with another status than the one it ends with.
#include "platform/console/windows_console_session.h"

#include <shellapi.h>

#include <iostream>

#include "platform/console/console_texts.h"
#include "platform/console/cp850.h"
#include "platform/windows_wide.h"

namespace campofix::platform {
namespace {

bool console_alone() {
  DWORD processes[2] = {};
  return GetConsoleProcessList(processes, 2) == 1;
}

bool modifier(WORD key) {
  return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_CAPITAL ||
         key == VK_LWIN || key == VK_RWIN;
}

void wait_for_a_key(HANDLE input) {
  DWORD mode = 0;
  if (!GetConsoleMode(input, &mode)) return;
  SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT));
  FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD event{};
    DWORD got = 0;
    if (!ReadConsoleInputW(input, &event, 1, &got) || got == 0) break;
    if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown &&
        !modifier(event.Event.KeyEvent.wVirtualKeyCode)) {
      break;
    }
  }
  SetConsoleMode(input, mode);
}

}  // namespace

ConsoleSession::ConsoleSession()
    : out_(STD_OUTPUT_HANDLE, std::cout),
      errors_(STD_ERROR_HANDLE, std::cerr),
      console_alone_(console_alone()) {
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) words_.push_back(utf8_from_wide(wide[i]));
    LocalFree(wide);
  }
  if (words_.empty()) words_.emplace_back("campofix");
  for (const std::string& word : words_) pointers_.push_back(word.c_str());
  pointers_.push_back(nullptr);
}

ConsoleSession::~ConsoleSession() {
  if (!console_alone_ || !(out_.shown() || errors_.shown())) return;
  std::ostream& shown = out_.shown() ? std::cout : std::cerr;
  shown << cp850_to_utf8(console_texts::kPressAKey) << std::flush;
  wait_for_a_key(GetStdHandle(STD_INPUT_HANDLE));
  shown << '\n' << std::flush;
}

}  // namespace campofix::platform
