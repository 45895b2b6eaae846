/*
 * Keeps a fixed array of undo entries that the save, write and install calls fill through add, and
 * that run replays from the last to the first. An entry holds the descriptor or signal number plus
 * the state to restore, so run needs no allocation.
 */
#include "platform/console/mode_undo.h"

#include <unistd.h>

#include <algorithm>

namespace campofix::platform {

bool ModeUndo::add(const Entry& entry) {
  if (count_ == entries_.size()) return false;
  entries_[count_] = entry;
  ++count_;
  return true;
}

bool ModeUndo::save_terminal_mode(int fd, struct termios& saved) {
  if (tcgetattr(fd, &saved) != 0) return false;
  Entry entry;
  entry.kind = Kind::terminal_mode;
  entry.number = fd;
  entry.mode = saved;
  return add(entry);
}

void ModeUndo::write_on_undo(int fd, std::string_view bytes) {
  Entry entry;
  entry.kind = Kind::bytes;
  entry.number = fd;
  // Bytes past the entry's buffer are dropped: of 250 bytes given, 200 are stored.
  entry.size = std::min(bytes.size(), entry.bytes.size());
  std::copy_n(bytes.begin(), entry.size, entry.bytes.begin());
  add(entry);
}

void ModeUndo::install_signal(int signal_number, void (*handler)(int)) {
  struct sigaction wanted {};
  wanted.sa_handler = handler;
  sigemptyset(&wanted.sa_mask);
  Entry entry;
  entry.kind = Kind::signal_action;
  entry.number = signal_number;
  if (sigaction(signal_number, &wanted, &entry.action) != 0) return;
  // With all 16 entries taken the change could not be undone later, so the old action goes back at
  // once.
  if (!add(entry)) sigaction(signal_number, &entry.action, nullptr);
}

void ModeUndo::run() noexcept {
  if (done_) return;
  // Set before the loop, so a signal handler that calls run during the loop returns at once
  // instead of replaying entries.
  done_ = 1;
  for (std::size_t i = count_; i-- > 0;) {
    const Entry& entry = entries_[i];
    switch (entry.kind) {
      case Kind::terminal_mode:
        tcsetattr(entry.number, TCSADRAIN, &entry.mode);
        break;
      case Kind::bytes: {
        std::size_t sent = 0;
        while (sent < entry.size) {
          const ssize_t n = write(entry.number, entry.bytes.data() + sent, entry.size - sent);
          // This leaves the while loop alone; the entries registered earlier are still undone.
          if (n <= 0) break;
          sent += static_cast<std::size_t>(n);
        }
        break;
      }
      case Kind::signal_action:
        sigaction(entry.number, &entry.action, nullptr);
        break;
    }
  }
}

}  // namespace campofix::platform
