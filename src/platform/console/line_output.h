// Line output: write a line (CR LF, then the text) or append to the current line. A line
// reaches the screen while the screen copy is on, and the log while the log copy is on and
// a log sink is attached. The log sink owns the byte format of its file.
#pragma once

#include <string_view>

namespace campofix::platform {

class Screen;
class ColourSetting;
struct CursorState;

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void new_line() = 0;  // the CR LF that starts a line
  virtual void append(std::string_view text) = 0;
};

class LineOutput {
 public:
  LineOutput(Screen& screen, CursorState& cursor, const ColourSetting& colours);
  void write_line(std::string_view text);
  void append(std::string_view text);

  void set_screen_copy(bool on) { screen_copy_ = on; }
  void set_log_copy(bool on) { log_copy_ = on; }
  void attach_log(LogSink* sink) { log_ = sink; }  // nullptr detaches; not owned

 private:
  void screen_new_line();
  void screen_append(std::string_view text);

  Screen& screen_;
  CursorState& cursor_;
  const ColourSetting& colours_;
  LogSink* log_ = nullptr;
  bool screen_copy_ = true;
  bool log_copy_ = false;
};

}  // namespace campofix::platform
