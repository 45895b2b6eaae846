// The program's UTF-8 text on a Windows console: while a ConsoleText lives, what the
// stream (std::cout or std::cerr) is given goes through WriteConsoleW when the standard
// handle is a console, so accents show whatever the console's code page; to a file or a
// pipe the bytes go as they are, line ends included (binary mode: "\n", not "\r\n", the
// same bytes as on Linux). The stream's own buffer is put back when it goes.
#pragma once

#include <windows.h>

#include <ostream>
#include <streambuf>
#include <string>

namespace campofix::platform {

class ConsoleText final : public std::streambuf {
 public:
  ConsoleText(DWORD standard_handle, std::ostream& stream);
  ~ConsoleText() override;
  ConsoleText(const ConsoleText&) = delete;
  ConsoleText& operator=(const ConsoleText&) = delete;

  // Whether any text reached the console through it.
  bool shown() const { return shown_; }

 protected:
  int_type overflow(int_type byte) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  void write_complete();  // all but an unfinished UTF-8 sequence at the end

  HANDLE console_ = nullptr;  // nullptr: not a console, the stream is left alone
  std::ostream& stream_;
  std::streambuf* earlier_ = nullptr;
  std::string pending_;
  bool shown_ = false;
};

}  // namespace campofix::platform
