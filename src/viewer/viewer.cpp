#include "viewer/viewer.h"

#include <algorithm>
#include <string_view>

#include "platform/call_chain.h"
#include "platform/files/program_path.h"
#include "viewer/key_loop.h"
#include "viewer/viewer_state.h"
#include "viewer/viewer_texts.h"

namespace campofix::viewer {

namespace {

// Gives the cursor shape back however the viewer is left, a cancel key included.
class CursorShapeKeeper {
 public:
  explicit CursorShapeKeeper(platform::Console& console)
      : console_(console), shape_(console.set_cursor_shape(0)) {}
  ~CursorShapeKeeper() { console_.set_cursor_shape(shape_); }
  CursorShapeKeeper(const CursorShapeKeeper&) = delete;
  CursorShapeKeeper& operator=(const CursorShapeKeeper&) = delete;

 private:
  platform::Console& console_;
  int shape_;
};

bool fits(const platform::Console& console, const ViewerState& state) {
  return console.last_row() + 1 >= kMinRows && console.last_column() + 1 >= kMinColumns &&
         state.TOP >= 0 && state.LEFT >= 0 && state.BOTTOM <= console.last_row() &&
         state.RIGHT <= console.last_column() && state.BOTTOM - state.TOP + 1 >= kMinRows &&
         state.RIGHT - state.LEFT + 1 >= kMinColumns;
}

// The title centred in the console's width (27 blanks before it on 80 columns).
void write_title(platform::Console& console) {
  const int width = console.last_column() + 1;
  const int before = std::max(0, (width - static_cast<int>(kTitle.size())) / 2);
  std::string row(static_cast<std::size_t>(width), ' ');
  row.replace(static_cast<std::size_t>(before), kTitle.size(), kTitle);
  console.write_at(0, 0, row.substr(0, static_cast<std::size_t>(width)), kTitleColour);
}

}  // namespace

void READTEXT(platform::Console& console, platform::FileSystem& fs, const std::string& TEXT_FILE,
              const ViewWindow& window) {
  const FileOpener open =
      [&fs](const std::string& path) -> platform::Result<std::unique_ptr<SeekableFile>> {
    auto host = platform::resolve_path(fs, platform::ProgramPath::parse(path));
    if (!host) return host.status();
    return RealFile::open(fs, host.value());
  };
  READTEXT(console, open, TEXT_FILE, window);
}

void READTEXT(platform::Console& console, const FileOpener& open, const std::string& TEXT_FILE,
              const ViewWindow& window) {
  platform::CallFrame frame(console.chain(), "READTEXT");
  ViewerState state;
  state.TEXT_FILE = TEXT_FILE;
  state.TOP = window.TOP.value_or(0);
  state.LEFT = window.LEFT.value_or(0);
  state.BOTTOM = window.BOTTOM.value_or(console.last_row());
  state.RIGHT = window.RIGHT.value_or(console.last_column());
  if (!fits(console, state)) return;

  CursorShapeKeeper cursor(console);
  auto opened = open(state.TEXT_FILE);
  if (!opened) return;
  state.HANDLE = std::move(opened).value();

  write_title(console);
  state.TEXT_EOF = state.HANDLE->seek(0, SeekFrom::end);
  state.TEXT_ARRAY.resize(static_cast<std::size_t>(state.page_rows()));
  PROCESS_KEY(console, state);
  state.HANDLE.reset();
}

}  // namespace campofix::viewer
