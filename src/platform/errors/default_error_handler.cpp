// The alert: a double frame in bright white on red, centred, holding the message, the
// operating-system line when there is one, an empty row and the choices; the chosen one in
// black on white. The cells it covers, the cursor and its shape are put back before
// handle() returns. error.log holds the lines of Quit, each ended by CR LF.
#include "platform/errors/default_error_handler.h"

#include <algorithm>
#include <cctype>

#include "platform/console/keys.h"
#include "platform/files/file_tools.h"
#include "platform/program_exit.h"

namespace campofix::platform {

namespace {

// The high digit is the background, the low one the text: 4 red under F bright white, 7 white
// under 0 black.
constexpr std::uint8_t kAlertColour = 0x4F;
constexpr std::uint8_t kChosenColour = 0x70;
constexpr char kErrorLog[] = "error.log";

struct Option {
  const char* label;
  int result;  // -1 Quit, else a Choice
};

// Copies a rectangle, corners included, and the cursor when constructed, so it must be made before
// anything is drawn there.
class SavedCells {
 public:
  SavedCells(Console& console, int top, int left, int bottom, int right)
      : console_(console), top_(top), left_(left), bottom_(bottom), right_(right),
        cursor_(console.cursor()) {
    for (int r = top; r <= bottom; ++r) {
      for (int c = left; c <= right; ++c) cells_.push_back(console.screen().at(r, c));
    }
  }
  // Walks the cells in the constructor's order, row by row, since cells_ holds no positions; one
  // running index is enough.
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

// Sizes the box from its texts, draws it, then loops on keys, redrawing only the row of choices,
// until one is picked. Retry and Default are offered only when the error allows them; Quit always
// is, and leaves by the exception that quit() throws.
Choice DefaultErrorHandler::handle(const EngineError& error) {
  std::vector<Option> options{{"Quit", -1}};
  if (error.can_retry) options.push_back({"Retry", static_cast<int>(Choice::retry)});
  if (error.can_default) options.push_back({"Default", static_cast<int>(Choice::use_default)});

  const std::string message = error.message();
  const std::string os_line = error.os_line();
  int choices_width = 0;
  for (const Option& option : options) {
    // A blank on each side of the label, then a gap of two. With all three options: 8 + 9 + 11 =
    // 28, and 26 once the gap after the last is taken off.
    choices_width += static_cast<int>(std::string_view(option.label).size()) + 2 + 2;
  }
  choices_width -= 2;
  const int text_width = std::max({static_cast<int>(message.size()), static_cast<int>(os_line.size()),
                                   choices_width});
  // The 4 is a frame column and a blank on each side, and the screen's width is the limit. On 80
  // columns by 25 rows, a text of 26 gives width 30 and left 25; without a system line the height
  // is 5 and top 10.
  const int width = std::min(text_width + 4, console_.last_column() + 1);
  const int height = os_line.empty() ? 5 : 6;
  const int top = std::max(0, (console_.last_row() + 1 - height) / 2);
  const int left = std::max(0, (console_.last_column() + 1 - width) / 2);
  const int bottom = top + height - 1;
  const int right = left + width - 1;

  SavedCells saved(console_, top, left, bottom, right);
  // Comes after SavedCells has noted the old shape, or restore() would bring back shape 0.
  console_.set_cursor_shape(0);
  const std::string inner(static_cast<std::size_t>(std::max(width - 2, 0)), ' ');
  const std::string bar(inner.size(), '\xCD');
  console_.write_at(top, left, "\xC9" + bar + "\xBB", kAlertColour);
  for (int r = top + 1; r < bottom; ++r) console_.write_at(r, left, "\xBA" + inner + "\xBA", kAlertColour);
  console_.write_at(bottom, left, "\xC8" + bar + "\xBC", kAlertColour);
  console_.write_at(top + 1, left + 2, message.substr(0, static_cast<std::size_t>(std::max(width - 4, 0))),
                    kAlertColour);
  if (!os_line.empty()) console_.write_at(top + 2, left + 2, os_line, kAlertColour);

  const int choices_row = bottom - 1;
  const int choices_left = left + std::max(2, (width - choices_width) / 2);
  std::size_t chosen = 0;
  for (;;) {
    int column = choices_left;
    for (std::size_t i = 0; i < options.size(); ++i) {
      const std::string label = std::string(" ") + options[i].label + " ";
      console_.write_at(choices_row, column, label, i == chosen ? kChosenColour : kAlertColour);
      column += static_cast<int>(label.size()) + 2;
    }
    const int key = console_.wait_key();
    // -2 stands for no pick yet, as -1 is Quit and the Choice values start at 0.
    int picked = -2;
    if (key == keys::kLeft && chosen > 0) --chosen;
    if (key == keys::kRight && chosen + 1 < options.size()) ++chosen;
    if (key == keys::kEnter) picked = options[chosen].result;
    // Keeps codes outside 1 to 255 from std::toupper, which is defined only for unsigned char
    // values and EOF. The first letters Q, R and D differ, and a letter whose option is not
    // offered picks nothing.
    if (key > 0 && key < 256) {
      for (const Option& option : options) {
        if (std::toupper(key) == option.label[0]) picked = option.result;
      }
    }
    if (picked == -2) continue;
    // Done before quit(), which throws, so the alert is off the screen on both ways out.
    saved.restore();
    if (picked == -1) quit(error);
    return static_cast<Choice>(picked);
  }
}

// The message, the system line if any, an empty line, then the call chain from its last frame back
// to its first.
std::vector<std::string> DefaultErrorHandler::quit_lines(const EngineError& error) const {
  std::vector<std::string> lines{error.message()};
  if (!error.os_line().empty()) lines.push_back(error.os_line());
  lines.emplace_back();
  const auto& frames = console_.chain().frames();
  for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) lines.push_back("Called from " + *frame);
  return lines;
}

// The console and the log get the same lines. The result of write_whole is dropped, so a log that
// reports failure still leads to the exit with status 1.
void DefaultErrorHandler::quit(const EngineError& error) {
  const std::vector<std::string> lines = quit_lines(error);
  std::string log;
  for (const std::string& line : lines) {
    console_.out().write_line(line);
    log += line;
    log += "\r\n";
  }
  static_cast<void>(write_whole(fs_, kErrorLog, log));
  throw ProgramExit{1};
}

}  // namespace campofix::platform
