// The undo of every terminal mode change, registered at the moment the change is made and
// run in reverse, once, on every way out: the normal end and the end by a signal. run() is
// async-signal-safe (it only calls write, sigaction and tcsetattr), and the entries live
// in fixed storage, so a signal handler may call it.
#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace campofix::platform {

class ModeUndo {
 public:
  // Saves the terminal mode of `fd`; the undo puts it back. False when fd is no terminal.
  bool save_terminal_mode(int fd, struct termios& saved);
  // The undo writes `bytes` (at most 200) to `fd`.
  void write_on_undo(int fd, std::string_view bytes);
  // Installs `handler` (or SIG_IGN) for `signal_number`; the undo puts the old action back.
  void install_signal(int signal_number, void (*handler)(int));

  void run() noexcept;
  bool empty() const { return count_ == 0; }

 private:
  enum class Kind { terminal_mode, bytes, signal_action };
  struct Entry {
    Kind kind = Kind::bytes;
    int number = 0;  // the fd, or the signal
    struct termios mode {};
    struct sigaction action {};
    std::array<char, 200> bytes{};
    std::size_t size = 0;
  };

  bool add(const Entry& entry);

  std::array<Entry, 16> entries_{};
  std::size_t count_ = 0;
  volatile sig_atomic_t done_ = 0;
};

}  // namespace campofix::platform
