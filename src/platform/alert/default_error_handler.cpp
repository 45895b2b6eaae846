// The alert: a double frame in bright white on red, centred, holding the message, the
// operating-system line when there is one, an empty row and the choices; the chosen one in
// black on white. The cells it covers, the cursor and its shape are put back before
// handle() returns. error.log holds the lines of Quit, each ended by CR LF.
#include "platform/alert/default_error_handler.h"

#include <algorithm>
#include <cctype>

#include "platform/alert/alert_texts.h"
#include "platform/console/keys.h"
#include "platform/files/file_tools.h"
#include "platform/program_exit.h"

namespace campofix::platform {

namespace {

constexpr std::uint8_t kAlertColour = 0x4F;
constexpr std::uint8_t kChosenColour = 0x70;
constexpr char kErrorLog[] = "error.log";

struct Option {
  const char* label;
  bool quit;
  Choice choice;
};

struct Frame {
  int top, left, bottom, right;
};

// Where the alert goes: centred, as wide as its longest line (cut to the screen).
Frame place(const Console& console, int text_width, int height) {
  const int width = std::min(text_width + 4, console.last_column() + 1);
  const int top = std::max(0, (console.last_row() + 1 - height) / 2);
  const int left = std::max(0, (console.last_column() + 1 - width) / 2);
  return {top, left, top + height - 1, left + width - 1};
}

std::string label_of(const Option& option) { return std::string(" ") + option.label + " "; }

class SavedCells {
 public:
  SavedCells(Console& console, int top, int left, int bottom, int right)
      : console_(console),
        top_(top),
        left_(left),
        bottom_(bottom),
        right_(right),
        cursor_(console.cursor()) {
    for (int r = top; r <= bottom; ++r) {
      for (int c = left; c <= right; ++c) cells_.push_back(console.screen().at(r, c));
    }
  }
  void restore() {
    std::size_t i = 0;
    for (int r = top_; r <= bottom_; ++r) {
      for (int c = left_; c <= right_; ++c) console_.screen().put(r, c, cells_[i++]);
    }
    console_.set_cursor(cursor_.row, cursor_.column);
    console_.set_cursor_shape(cursor_.shape);
  }

 private:
  Console& console_;
  int top_, left_, bottom_, right_;
  CursorState cursor_;
  std::vector<Cell> cells_;
};

}  // namespace

DefaultErrorHandler::DefaultErrorHandler(Console& console, FileSystem& fs)
    : console_(console), fs_(fs) {}

Choice DefaultErrorHandler::handle(const EngineError& error) {
  std::vector<Option> options{{alert_texts::kQuit, true, Choice::use_default}};
  if (error.can_retry) options.push_back({alert_texts::kRetry, false, Choice::retry});
  if (error.can_default) options.push_back({alert_texts::kDefault, false, Choice::use_default});
  constexpr int kGap = 2;
  int choices_width = -kGap;
  for (const Option& option : options)
    choices_width += static_cast<int>(label_of(option).size()) + kGap;

  const std::string message = error.message();
  const std::string os_line = error.os_line();
  const int text_width =
      std::max({static_cast<int>(message.size()), static_cast<int>(os_line.size()), choices_width});
  const Frame frame = place(console_, text_width, os_line.empty() ? 5 : 6);
  const int inside = frame.right - frame.left - 3;

  SavedCells saved(console_, frame.top, frame.left, frame.bottom, frame.right);
  console_.set_cursor_shape(0);
  console_.filled_box_double(frame.top, frame.left, frame.bottom, frame.right, kAlertColour);
  console_.write_at(frame.top + 1, frame.left + 2,
                    message.substr(0, static_cast<std::size_t>(std::max(inside, 0))), kAlertColour);
  if (!os_line.empty()) console_.write_at(frame.top + 2, frame.left + 2, os_line, kAlertColour);

  const int choices_left =
      frame.left + std::max(2, (frame.right - frame.left + 1 - choices_width) / 2);
  std::size_t chosen = 0;
  for (;;) {
    int column = choices_left;
    for (std::size_t i = 0; i < options.size(); ++i) {
      const std::string label = label_of(options[i]);
      console_.write_at(frame.bottom - 1, column, label,
                        i == chosen ? kChosenColour : kAlertColour);
      column += static_cast<int>(label.size()) + kGap;
    }
    const int key = console_.wait_key();
    bool picked = key == keys::kEnter;
    if (key == keys::kLeft && chosen > 0) --chosen;
    if (key == keys::kRight && chosen + 1 < options.size()) ++chosen;
    for (std::size_t i = 0; i < options.size() && key > 0 && key < 256; ++i) {
      if (std::toupper(key) == options[i].label[0]) {
        chosen = i;
        picked = true;
      }
    }
    if (!picked) continue;
    saved.restore();
    if (options[chosen].quit) quit(error);
    return options[chosen].choice;
  }
}

std::vector<std::string> DefaultErrorHandler::quit_lines(const EngineError& error) const {
  std::vector<std::string> lines{error.message()};
  if (!error.os_line().empty()) lines.push_back(error.os_line());
  lines.emplace_back();
  const auto& frames = console_.chain().frames();
  for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame)
    lines.push_back(alert_texts::kCalledFrom + *frame);
  return lines;
}

void DefaultErrorHandler::quit(const EngineError& error) {
  const std::vector<std::string> lines = quit_lines(error);
  std::string log;
  for (const std::string& line : lines) {
    console_.out().write_line(line);
    log += line;
    log += "\r\n";
  }
  // An error.log that cannot be written whole has nowhere left to be reported (the lines
  // went out); an empty or cut one, or an earlier Quit's, would tell another story, so none
  // is left.
  auto file = create_log_file(fs_, kErrorLog, LogAccess::host_default);
  const bool whole =
      file && file.value()->write_at(0, log.data(), log.size()) && file.value()->sync();
  if (!whole) static_cast<void>(fs_.remove(kErrorLog));
  throw ProgramExit{exit_status::kQuit};
}

}  // namespace campofix::platform
