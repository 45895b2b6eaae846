/*
 * Runs one showing of a file from the call to the last key. The overload taking a file system only
 * wraps path resolving and opening in a FileOpener and passes it to the other. That one checks the
 * window, opens the file, draws the title and hands the shared ViewerState to the key loop.
 */
#include "viewer/viewer.h"

#include <algorithm>
#include <string_view>

#include "platform/call_chain.h"
#include "platform/files/program_path.h"
#include "viewer/key_loop.h"
#include "viewer/layout.h"
#include "viewer/viewer_state.h"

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
  if (!place_window(console, window, state)) return;

  // Stands before the open so that a failed open gives the cursor shape back too.
  CursorShapeKeeper cursor(console);
  auto opened = open(state.TEXT_FILE);
  if (!opened) return;
  state.HANDLE = std::move(opened).value();

  // Copied before the title is drawn, because a change of size needs the screen as the caller left
  // it.
  const platform::Screen caller = console.screen();
  write_title(console, state);
  state.TEXT_EOF = state.HANDLE->seek(0, SeekFrom::end);
  state.TEXT_ARRAY.resize(static_cast<std::size_t>(state.page_rows()));
  // The hook refers to caller and state; declared after them, it is destroyed first.
  platform::Console::ResizeHook resized(console,
                                        [&] { take_new_size(console, window, caller, state); });
  PROCESS_KEY(console, state);
  state.HANDLE.reset();
}

}  // namespace campofix::viewer
