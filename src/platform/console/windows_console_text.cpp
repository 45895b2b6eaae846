/*
 * Gathers a stream's bytes in pending_ and sends them to the console as UTF-16 once a newline,
 * 4096 bytes or a flush comes. Every path ends in write_complete(), which holds back a UTF-8
 * sequence cut off at the end until its other bytes arrive. Without a console the stream keeps its
 * own buffer.
 */
#include "platform/console/windows_console_text.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/windows_wide.h"

namespace campofix::platform {

namespace {

// Where the last UTF-8 sequence in `text` starts when it is not complete, else its size.
std::size_t complete_prefix(const std::string& text) {
  std::size_t start = text.size();
  // Four steps back reach the lead byte of the longest sequence. For "a" and 0xC3 the lead wants 2
  // bytes and has 1, so the result is 1 and 0xC3 waits. Four continuation bytes in a row can't be
  // completed and count as whole.
  for (int back = 0; back < 4 && start > 0; ++back) {
    const auto byte = static_cast<unsigned char>(text[start - 1]);
    if ((byte & 0xC0) != 0x80) {
      const std::size_t wanted = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      return text.size() - (start - 1) >= wanted ? text.size() : start - 1;
    }
    --start;
  }
  return text.size();
}

}  // namespace

ConsoleText::ConsoleText(DWORD standard_handle, std::ostream& stream) : stream_(stream) {
  HANDLE handle = GetStdHandle(standard_handle);
  DWORD mode = 0;
  // GetConsoleMode fails on a file or a pipe, which makes it the test for a console.
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
    (void)_setmode(standard_handle == STD_ERROR_HANDLE ? _fileno(stderr) : _fileno(stdout),
                   _O_BINARY);
    return;
  }
  console_ = handle;
  earlier_ = stream_.rdbuf(this);
}

ConsoleText::~ConsoleText() {
  if (console_ == nullptr) return;
  sync();
  stream_.rdbuf(earlier_);
}

ConsoleText::int_type ConsoleText::overflow(int_type byte) {
  if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
  pending_.push_back(traits_type::to_char_type(byte));
  if (byte == '\n' || pending_.size() >= 4096) write_complete();
  return byte;
}

std::streamsize ConsoleText::xsputn(const char* bytes, std::streamsize count) {
  pending_.append(bytes, static_cast<std::size_t>(count));
  if (pending_.find('\n') != std::string::npos || pending_.size() >= 4096) write_complete();
  return count;
}

int ConsoleText::sync() {
  write_complete();
  return 0;
}

void ConsoleText::write_complete() {
  const std::size_t size = complete_prefix(pending_);
  if (size == 0) return;
  // Bytes that are no UTF-8 are shown as the replacement character, never dropped unseen.
  const std::string part = pending_.substr(0, size);
  // Taken out before the write, so what a failed write leaves over is not sent again.
  pending_.erase(0, size);
  std::wstring wide;
  if (auto converted = wide_from_utf8(part)) {
    wide = *std::move(converted);
  } else {
    // One bad byte costs the whole part its accents: an intact two-byte letter becomes two U+FFFD.
    for (char byte : part)
      wide.push_back(static_cast<unsigned char>(byte) < 0x80 ? static_cast<wchar_t>(byte) : 0xFFFD);
  }
  const wchar_t* next = wide.data();
  std::size_t left = wide.size();
  // WriteConsoleW may take fewer units than offered; the next round sends the rest.
  while (left > 0) {
    DWORD written = 0;
    if (!WriteConsoleW(console_, next, static_cast<DWORD>(left), &written, nullptr) || written == 0)
      return;
    shown_ = true;
    next += written;
    left -= written;
  }
}

}  // namespace campofix::platform
